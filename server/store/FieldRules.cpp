/*
 * Holds the rules for single values in two styles: the Check functions throw a refusal, the
 * Problem functions return its text or nullopt. CheckText is the base for names and codes, and
 * IssuerNameProblem turns its exception back into a text. CompanyCodeForm only reshapes what was
 * typed; CheckCompanyCode does the judging, so it should see the reshaped code.
 */
#include "FieldRules.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "contract/EServerError.h"
#include "contract/ServerMessages.h"
#include "core/Utf8.h"

namespace server {

namespace {

// A one-character code from first to last; the problem, named by field,
// otherwise.
std::optional<std::string> CodeProblem(std::string_view field, std::string_view code, char first, char last) {
    // The size is tested first, so code[0] is not read from an empty code, and "10" is refused
    // although it starts within the range.
    if (code.size() == 1 && code[0] >= first && code[0] <= last) return std::nullopt;
    return std::string(field) + " " + Quoted(code) + " não é um de " + first + " a " + last;
}

// Tabs, line breaks, escapes and the other C0 and C1 controls, and DEL: a
// stored text with one would break a line of output or steer a terminal
// wherever it is shown.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// The first control character of a valid text, as U+NNNN, and its position
// in characters from 1.
std::optional<std::pair<std::string, std::size_t>> FirstControl(std::string_view text) {
    std::size_t offset = 0;
    // Decode moves offset past the character it reads, so offset counts bytes and position
    // characters: in "éé" followed by a tab, the tab is at offset 4 and position 3.
    for (std::size_t position = 1; offset < text.size(); ++position) {
        const char32_t c = Utf8::Decode(text, offset);
        if (!IsControl(c)) continue;
        char code[8];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        return std::pair(std::string(code), position);
    }
    return std::nullopt;
}

}  // namespace

// The order matters: the search for controls and the length both decode characters, so the UTF-8
// test has to come first. A text of blanks only counts as empty, even if it holds tabs; with
// mayBeEmpty it goes on, and a tab is then refused as a control.
void CheckText(std::string_view field, std::string_view text, std::size_t maxChars, bool mayBeEmpty) {
    if (const auto bad = Utf8::FirstInvalidOffset(text))
        throw Refusal<TServerText::FieldNotUtf8>(field, std::to_string(*bad));
    if (!mayBeEmpty && text.find_first_not_of(" \t") == std::string_view::npos)
        throw Refusal<TServerText::FieldEmpty>(field);
    if (auto problem = ControlCharacterProblem(field, text)) throw EServerError(*problem);
    // "ação" is 4 characters in 6 bytes; the limit applies to the 4.
    const std::size_t length = Utf8::Length(text);
    if (length > maxChars)
        throw Refusal<TServerText::TextTooLong>(field, Quoted(text), std::to_string(length), std::to_string(maxChars));
}

std::optional<std::string> ControlCharacterProblem(std::string_view field, std::string_view text) {
    const auto control = FirstControl(text);
    if (!control) return std::nullopt;
    return Message<TServerText::FieldHasControl>(field, Quoted(text), control->first, std::to_string(control->second));
}

std::string CompanyCodeForm(std::string_view code) {
    const auto first = code.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::string(code);
    // For " 1 " first is 1 and the last non-blank is 1 too, so one character remains, and it
    // becomes "01" below.
    const std::string_view trimmed = code.substr(first, code.find_last_not_of(" \t") - first + 1);
    if (trimmed.size() == 1 && trimmed[0] >= '0' && trimmed[0] <= '9') return "0" + std::string(trimmed);
    return std::string(trimmed);
}

void CheckCompanyCode(std::string_view code) {
    CheckText("código da empresa", code, kCompanyCodeLength);
    // CheckText has counted characters, this counts bytes: "é" fills two bytes but fails the digit
    // tests. The size comes first so that code[0] and code[1] exist.
    if (code.size() != kCompanyCodeLength || code[0] < '0' || code[0] > '9' || code[1] < '0' || code[1] > '9')
        throw Refusal<TServerText::CompanyCodeDigits>(Quoted(code));
}

void CheckManifestationDays(int days) {
    if (days < 1 || days > kMaxManifestationDays)
        throw Refusal<TServerText::ManifestationDaysRange>(std::to_string(days), std::to_string(kMaxManifestationDays));
}

std::optional<std::string> IssuerNameProblem(std::string_view name) {
    try {
        // Catching the refusal keeps one set of rules and words for callers that throw and callers
        // that collect problems.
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
    // A missing value is accepted; NaN and both infinities are refused.
    if (value && !std::isfinite(*value)) return "o valor não é um número finito";
    return std::nullopt;
}

}  // namespace server
