#include "FieldRules.h"

#include "contract/EServerError.h"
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
        throw EServerError(std::string(field) + " não é UTF-8 válido (byte " + std::to_string(*bad) + ")");
    if (!mayBeEmpty && text.find_first_not_of(" \t") == std::string_view::npos)
        throw EServerError(std::string(field) + (text.empty() ? "" : " " + Quoted(text)) + " não pode ficar em branco");
    const std::size_t length = Utf8::Length(text);
    if (length > maxChars)
        throw EServerError(std::string(field) + " " + Quoted(text) + " tem " + std::to_string(length) +
                           " caracteres, mais que os " + std::to_string(maxChars) + " permitidos");
}

void CheckCompanyCode(std::string_view code) {
    CheckText("código da empresa", code, kCompanyCodeLength);
    if (code.size() != kCompanyCodeLength || code[0] < '0' || code[0] > '9' || code[1] < '0' || code[1] > '9')
        throw EServerError("código da empresa " + Quoted(code) + " deve ter dois dígitos");
}

std::optional<std::string> CodeProblem(std::string_view field, std::string_view code, char first, char last) {
    if (code.size() == 1 && code[0] >= first && code[0] <= last) return std::nullopt;
    return std::string(field) + " " + Quoted(code) + " não é um de " + first + " a " + last;
}

}  // namespace server
