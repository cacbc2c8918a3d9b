#pragma once
// The arguments of one remote call, checked as they are taken: each failure
// raises EServerError naming the argument's position and name and what was
// wrong ("argument 2 (IE) must be text, got Integer"); the caller puts the
// method's name before it.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/Variant.h"

namespace server {

class TCallArguments {
public:
    // Checks the count against names, the arguments' names in order.
    TCallArguments(const std::vector<Variant>& args, std::initializer_list<std::string_view> names);

    // Arguments count from 1. Text: valid UTF-8 of at most maxChars characters
    // (empty allowed).
    std::string Text(std::size_t position, std::size_t maxChars) const;
    TDateTime DateTime(std::size_t position) const;

    // Raises the failure of the argument at position, described by what.
    [[noreturn]] void Fail(std::size_t position, const std::string& what) const;

private:
    const Variant& Take(std::size_t position, Variant::TKind kind) const;

    const std::vector<Variant>& args_;
    std::vector<std::string_view> names_;
};

}  // namespace server
