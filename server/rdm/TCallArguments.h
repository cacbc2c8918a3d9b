#pragma once
// The arguments of one remote call, checked as they are taken: each failure
// raises the server catalogue's refusal (ServerMessages.h) naming the
// method, the argument's position and name, and what was wrong ("getPendencias:
// o argumento 2 (IE) deve ser texto, mas veio inteiro.").
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/Variant.h"

namespace server {

class TCallArguments {
public:
    // Checks the count against names, the arguments' names in order, in the
    // user's words.
    TCallArguments(std::string_view method, const std::vector<Variant>& args,
                   std::initializer_list<std::string_view> names);

    // Arguments count from 1. Text: valid UTF-8 of at most maxChars characters
    // (empty allowed).
    std::string Text(std::size_t position, std::size_t maxChars) const;
    TDateTime DateTime(std::size_t position) const;

    std::string_view Method() const { return method_; }

private:
    const Variant& Take(std::size_t position, Variant::TKind kind) const;
    std::string_view Name(std::size_t position) const { return names_.at(position - 1); }

    std::string_view method_;
    const std::vector<Variant>& args_;
    std::vector<std::string_view> names_;
};

}  // namespace server
