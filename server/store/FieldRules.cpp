#include "FieldRules.h"

#include "contract/ServerMessages.h"
#include "core/Utf8.h"

namespace server {

std::string Quoted(std::string_view text) {
    constexpr std::size_t kShown = 48;
    std::string out = "'";
    std::size_t offset = 0, shown = 0;
    while (offset < text.size() && shown < kShown) {
        Utf8::Append(out, Utf8::Decode(text, offset));
        ++shown;
    }
    out += offset < text.size() ? "...'" : "'";
    return out;
}

void CheckText(std::string_view field, std::string_view text, std::size_t maxChars, bool mayBeEmpty) {
    if (const auto bad = Utf8::FirstInvalidOffset(text))
        throw Refusal<TServerText::FieldNotUtf8>(field, std::to_string(*bad));
    if (text.empty() && !mayBeEmpty) throw Refusal<TServerText::FieldEmpty>(field);
    const std::size_t length = Utf8::Length(text);
    if (length > maxChars)
        throw Refusal<TServerText::TextTooLong>(field, Quoted(text), std::to_string(length), std::to_string(maxChars));
}

void CheckCompanyCode(std::string_view code) {
    CheckText("company code", code, kCompanyCodeLength);
    if (code.size() != kCompanyCodeLength || code[0] < '0' || code[0] > '9' || code[1] < '0' || code[1] > '9')
        throw Refusal<TServerText::CompanyCodeDigits>(Quoted(code));
}

}  // namespace server
