#include "TCallArguments.h"

#include "contract/EServerError.h"
#include "core/Utf8.h"

namespace server {

TCallArguments::TCallArguments(const std::vector<Variant>& args, std::initializer_list<std::string_view> names)
    : args_(args), names_(names) {
    if (args.size() == names_.size()) return;
    std::string list;
    for (std::string_view name : names_) list += (list.empty() ? "" : ", ") + std::string(name);
    throw EServerError("expects " + std::to_string(names_.size()) + " argument" + (names_.size() == 1 ? "" : "s") +
                       (list.empty() ? "" : " (" + list + ")") + ", got " + std::to_string(args.size()));
}

std::string TCallArguments::Text(std::size_t position, std::size_t maxChars) const {
    std::string text = Take(position, Variant::TKind::Text).AsString();
    if (const auto bad = Utf8::FirstInvalidOffset(text))
        Fail(position, "is not valid UTF-8 (byte " + std::to_string(*bad) + ")");
    if (const std::size_t length = Utf8::Length(text); length > maxChars)
        Fail(position,
             "has " + std::to_string(length) + " characters, more than the " + std::to_string(maxChars) + " allowed");
    return text;
}

TDateTime TCallArguments::DateTime(std::size_t position) const {
    return Take(position, Variant::TKind::DateTime).AsDateTime();
}

const Variant& TCallArguments::Take(std::size_t position, Variant::TKind kind) const {
    const Variant& arg = args_.at(position - 1);
    if (arg.Kind() != kind)
        Fail(position, std::string("must be ") + (kind == Variant::TKind::Text ? "text" : Variant::KindName(kind)) +
                           ", got " + Variant::KindName(arg.Kind()));
    return arg;
}

void TCallArguments::Fail(std::size_t position, const std::string& what) const {
    throw EServerError("argument " + std::to_string(position) + " (" + std::string(names_.at(position - 1)) + ") " +
                       what);
}

}  // namespace server
