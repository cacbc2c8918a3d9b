#pragma once
// The arguments of one remote call, checked against the method's
// declaration (protocol/TMethodSpec.h): their count, then each one's kind
// and value in order. Each failure raises the server catalogue's refusal
// (ServerMessages.h) naming the method, the argument's position and name in
// the user's words, and what was wrong ("getPendencias: o argumento 2 (IE)
// deve ser texto, mas veio inteiro.").
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/Variant.h"
#include "protocol/TMethodSpec.h"

namespace server {

class TCallArguments {
public:
    // Checks every argument; the values are read after with Text and DateTime.
    TCallArguments(const protocol::TMethodSpec& method, const std::vector<Variant>& args);

    // Arguments count from 1. A text argument, valid UTF-8 of at most its
    // declared characters (empty allowed).
    std::string Text(std::size_t position) const;
    TDateTime DateTime(std::size_t position) const;

    std::string_view Method() const { return method_.Name; }

private:
    void CheckCount() const;
    void CheckText(std::size_t position) const;
    const Variant& Take(std::size_t position, Variant::TKind kind) const;
    std::string_view Name(std::size_t position) const;

    const protocol::TMethodSpec& method_;
    const std::vector<Variant>& args_;
};

}  // namespace server
