#include "TCallArguments.h"

#include "contract/ServerMessages.h"
#include "core/Utf8.h"
#include "store/FieldRules.h"

namespace server {

TCallArguments::TCallArguments(std::string_view method, const std::vector<Variant>& args,
                               std::initializer_list<std::string_view> names)
    : method_(method), args_(args), names_(names) {
    if (args.size() == names_.size()) return;
    std::string list;
    for (std::string_view name : names_) list += (list.empty() ? "" : ", ") + std::string(name);
    throw Refusal<TServerText::ArgumentCount>(method_, std::to_string(names_.size()),
                                              list.empty() ? "" : " (" + list + ")", std::to_string(args.size()));
}

std::string TCallArguments::Text(std::size_t position, std::size_t maxChars) const {
    std::string text = Take(position, Variant::TKind::Text).AsString();
    if (const auto bad = Utf8::FirstInvalidOffset(text))
        throw Refusal<TServerText::ArgumentNotUtf8>(method_, std::to_string(position), Name(position),
                                                    std::to_string(*bad));
    // Refused here, the same on every engine: a PostgreSQL text cannot hold
    // one, and no stored text does.
    if (text.find('\0') != std::string::npos)
        throw Refusal<TServerText::ArgumentHasNul>(method_, std::to_string(position), Name(position), Quoted(text));
    if (const std::size_t length = Utf8::Length(text); length > maxChars)
        throw Refusal<TServerText::TextTooLong>(Name(position), Quoted(text), std::to_string(length),
                                                std::to_string(maxChars));
    return text;
}

TDateTime TCallArguments::DateTime(std::size_t position) const {
    return Take(position, Variant::TKind::DateTime).AsDateTime();
}

const Variant& TCallArguments::Take(std::size_t position, Variant::TKind kind) const {
    const Variant& arg = args_.at(position - 1);
    if (arg.Kind() != kind)
        throw Refusal<TServerText::ArgumentKind>(method_, std::to_string(position), Name(position),
                                                 Variant::KindText(kind), Variant::KindText(arg.Kind()));
    return arg;
}

}  // namespace server
