#include "TCallArguments.h"

#include "contract/ServerMessages.h"
#include "core/Utf8.h"
#include "store/FieldRules.h"

namespace server {

namespace {

TServerText NameOf(protocol::TArgumentMeaning meaning) {
    switch (meaning) {
        case protocol::TArgumentMeaning::Operator: return TServerText::ArgumentOperator;
        case protocol::TArgumentMeaning::CompanyCode: return TServerText::ArgumentCompanyCode;
        case protocol::TArgumentMeaning::Ie: return TServerText::ArgumentIe;
        case protocol::TArgumentMeaning::ClosingDate: return TServerText::ArgumentClosingDate;
    }
    return TServerText::ArgumentOperator;
}

Variant::TKind VariantKind(protocol::TArgumentKind kind) {
    return kind == protocol::TArgumentKind::Text ? Variant::TKind::Text : Variant::TKind::DateTime;
}

}  // namespace

TCallArguments::TCallArguments(const protocol::TMethodSpec& method, const std::vector<Variant>& args)
    : method_(method), args_(args) {
    CheckCount();
    for (std::size_t position = 1; position <= args.size(); ++position) {
        const protocol::TArgumentKind kind = method_.Arguments.At(position).Kind;
        if (kind == protocol::TArgumentKind::Text)
            CheckText(position);
        else
            Take(position, VariantKind(kind));
    }
}

void TCallArguments::CheckCount() const {
    if (args_.size() == method_.Arguments.size()) return;
    std::string list;
    for (std::size_t position = 1; position <= method_.Arguments.size(); ++position)
        list += (list.empty() ? "" : ", ") + std::string(Name(position));
    throw Refusal<TServerText::ArgumentCount>(Method(), std::to_string(method_.Arguments.size()),
                                              list.empty() ? "" : " (" + list + ")", std::to_string(args_.size()));
}

void TCallArguments::CheckText(std::size_t position) const {
    const std::string& text = Take(position, Variant::TKind::Text).AsString();
    if (const auto bad = Utf8::FirstInvalidOffset(text))
        throw Refusal<TServerText::ArgumentNotUtf8>(Method(), std::to_string(position), Name(position),
                                                    std::to_string(*bad));
    // Refused here, the same on every engine: a PostgreSQL text cannot hold
    // one, and no stored text does.
    if (text.find('\0') != std::string::npos)
        throw Refusal<TServerText::ArgumentHasNul>(Method(), std::to_string(position), Name(position), Quoted(text));
    const std::size_t maxChars = method_.Arguments.At(position).MaxChars;
    if (const std::size_t length = Utf8::Length(text); length > maxChars)
        throw Refusal<TServerText::TextTooLong>(Name(position), Quoted(text), std::to_string(length),
                                                std::to_string(maxChars));
}

std::string TCallArguments::Text(std::size_t position) const { return args_.at(position - 1).AsString(); }

TDateTime TCallArguments::DateTime(std::size_t position) const { return args_.at(position - 1).AsDateTime(); }

const Variant& TCallArguments::Take(std::size_t position, Variant::TKind kind) const {
    const Variant& arg = args_.at(position - 1);
    if (arg.Kind() != kind)
        throw Refusal<TServerText::ArgumentKind>(Method(), std::to_string(position), Name(position),
                                                 Variant::KindText(kind), Variant::KindText(arg.Kind()));
    return arg;
}

std::string_view TCallArguments::Name(std::size_t position) const {
    return TextOf(NameOf(method_.Arguments.At(position).Meaning));
}

}  // namespace server
