#pragma once
// The arguments of one remote call, checked against the method's
// declaration (protocol/TMethodSpec.h): their count, then each one's kind
// and value in order. Each failure raises the server catalogue's refusal
// (ServerMessages.h) naming the method, the argument's position and name in
// the user's words, and what was wrong ("getPendencias: o argumento 2 (IE)
// deve ser texto, mas veio inteiro.").
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Variant.h"
#include "protocol/TMethodSpec.h"

namespace server {

class TCallArguments {
public:
    // Checks every argument; the values are read after with Text, DateTime,
    // Texts and Integer.
    TCallArguments(const protocol::TMethodSpec& method, const std::vector<Variant>& args);

    // Arguments count from 1. A text argument, valid UTF-8 of at most its
    // declared characters (empty allowed).
    std::string Text(std::size_t position) const;
    TDateTime DateTime(std::size_t position) const;
    // A list of texts, of as many as declared, each as a text argument is.
    std::vector<std::string> Texts(std::size_t position) const;
    std::int64_t Integer(std::size_t position) const;

    std::string_view Method() const { return method_.Name; }

private:
    void CheckCount() const;
    void CheckText(std::size_t position) const;
    void CheckTextList(std::size_t position) const;
    // text, the argument at position or (when it is a list's) its item.
    void CheckTextValue(std::size_t position, const std::string& text, const std::string& name) const;
    const Variant& Take(std::size_t position, Variant::TKind kind) const;
    std::string_view Name(std::size_t position) const;

    const protocol::TMethodSpec& method_;
    const std::vector<Variant>& args_;
};

}  // namespace server
