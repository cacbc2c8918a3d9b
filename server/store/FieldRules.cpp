#include "FieldRules.h"

#include <cmath>

#include "contract/EServerError.h"
#include "contract/ServerMessages.h"
#include "core/Utf8.h"

namespace server {

namespace {

// A one-character code from first to last; the problem, named by field,
// otherwise.
std::optional<std::string> CodeProblem(std::string_view field, std::string_view code, char first, char last) {
    if (code.size() == 1 && code[0] >= first && code[0] <= last) return std::nullopt;
    return std::string(field) + " " + Quoted(code) + " não é um de " + first + " a " + last;
}

}  // namespace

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

std::optional<std::string> IssuerNameProblem(std::string_view name) {
    try {
        CheckText("razão social do emitente", name, kIssuerNameMax);
    } catch (const EServerError& e) {
        return e.what();
    }
    return std::nullopt;
}

std::optional<std::string> ManifestationStatusProblem(std::string_view code) {
    return CodeProblem("status de manifestação", code, '0', '5');
}

std::optional<std::string> SituationProblem(std::string_view code) { return CodeProblem("situação", code, '0', '6'); }

std::optional<std::string> NoteValueProblem(std::optional<double> value) {
    if (value && !std::isfinite(*value)) return "o valor não é um número finito";
    return std::nullopt;
}

}  // namespace server
