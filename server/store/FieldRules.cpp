#include "FieldRules.h"

#include <cstdio>

#include "contract/ServerMessages.h"
#include "core/Utf8.h"

namespace server {

std::string Quoted(std::string_view text) {
    constexpr std::size_t kShown = 48;
    std::string out = "'";
    std::size_t offset = 0, shown = 0;
    while (offset < text.size() && shown < kShown) {
        const char32_t c = Utf8::Decode(text, offset);
        // A NUL would end the text where it is read as a C string (an
        // exception's what()), and other controls would forge lines.
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
            out += escaped;
        } else {
            Utf8::Append(out, c);
        }
        ++shown;
    }
    out += offset < text.size() ? "...'" : "'";
    return out;
}

void CheckText(std::string_view field, std::string_view text, std::size_t maxChars, bool mayBeEmpty) {
    if (const auto bad = Utf8::FirstInvalidOffset(text))
        throw Refusal<TServerText::FieldNotUtf8>(field, std::to_string(*bad));
    if (!mayBeEmpty && text.find_first_not_of(" \t") == std::string_view::npos)
        throw Refusal<TServerText::FieldEmpty>(field);
    const std::size_t length = Utf8::Length(text);
    if (length > maxChars)
        throw Refusal<TServerText::TextTooLong>(field, Quoted(text), std::to_string(length), std::to_string(maxChars));
}

void CheckCompanyCode(std::string_view code) {
    CheckText("código da empresa", code, kCompanyCodeLength);
    if (code.size() != kCompanyCodeLength || code[0] < '0' || code[0] > '9' || code[1] < '0' || code[1] > '9')
        throw Refusal<TServerText::CompanyCodeDigits>(Quoted(code));
}

void CheckManifestationDays(int days) {
    if (days < 1 || days > kMaxManifestationDays)
        throw Refusal<TServerText::ManifestationDaysRange>(std::to_string(days), std::to_string(kMaxManifestationDays));
}

std::optional<std::string> CodeProblem(std::string_view field, std::string_view code, char first, char last) {
    if (code.size() == 1 && code[0] >= first && code[0] <= last) return std::nullopt;
    return std::string(field) + " " + Quoted(code) + " não é um de " + first + " a " + last;
}

}  // namespace server
