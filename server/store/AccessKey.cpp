/*
 * Tidies and checks the 44-character access key of a Brazilian electronic invoice, wording each
 * problem as a sentence in Portuguese. NormalizedAccessKey comes first, then AccessKeyProblem,
 * which settles length, characters and check digit and stops at the first fault.
 * AccessKeyContentProblems and AccessKeyIssueMonthProblem cut fields out by position without
 * checking the length, so they need a key that has passed it; the former gathers several problems,
 * the latter compares the key with the invoice's date.
 */
#include "AccessKey.h"

#include <algorithm>
#include <array>

#include "Cnpj.h"
#include "FieldRules.h"

namespace server {

namespace {

// Positions count from 1, as the key's layout does.
constexpr std::size_t kIssuerBaseFirst = 7, kIssuerBaseLast = 18;

// The IBGE codes of the 27 states.
constexpr std::array<std::string_view, 27> kStateCodes = {"11", "12", "13", "14", "15", "16", "17", "21", "22",
                                                          "23", "24", "25", "26", "27", "28", "29", "31", "32",
                                                          "33", "35", "41", "42", "43", "50", "51", "52", "53"};

bool InIssuerBase(std::size_t position) { return position >= kIssuerBaseFirst && position <= kIssuerBaseLast; }

// Letters pass at positions 7 to 18 and nowhere else, so the issuer's two check digits, at 19 and
// 20, must be digits.
bool AllowedAt(std::size_t position, char c) {
    return (c >= '0' && c <= '9') || (InIssuerBase(position) && c >= 'A' && c <= 'Z');
}

// The key's field at positions first to last.
std::string_view Field(std::string_view key, std::size_t first, std::size_t last) {
    // Positions 7 to 20 become substr(6, 14). A key too short to reach the first position makes
    // substr throw.
    return key.substr(first - 1, last - first + 1);
}

// Needs two characters already known to be digits; a letter would give a meaningless number.
int TwoDigits(std::string_view text) { return (text[0] - '0') * 10 + (text[1] - '0'); }

std::string MonthAndYear(int month, int year) {
    return (month < 10 ? "0" : "") + std::to_string(month) + "/" + std::to_string(year);
}

}  // namespace

std::string NormalizedAccessKey(std::string_view text) {
    std::string key;
    // Other separators, such as a hyphen, stay in the key for AccessKeyProblem to report.
    for (char c : text)
        if (c != ' ' && c != '.') key += c;
    // Runs after the separators are gone, since positions count in the bare key. A lowercase
    // letter outside the issuer's base is left as it is and refused later; min keeps a short key
    // within bounds.
    for (std::size_t i = kIssuerBaseFirst - 1; i < std::min(key.size(), kIssuerBaseLast); ++i)
        if (key[i] >= 'a' && key[i] <= 'z') key[i] = static_cast<char>(key[i] - 'a' + 'A');
    return key;
}

std::optional<std::string> AccessKeyProblem(std::string_view key) {
    const auto named = [&] { return "chave de acesso " + Quoted(key); };
    // Comes before the length and the positions, which count bytes: a UTF-8 "ç" would count as
    // two, and quoting one byte of it would cut the character in half. The parameter is unsigned
    // because a signed char is never 0x80 or more.
    if (std::any_of(key.begin(), key.end(), [](unsigned char c) { return c >= 0x80; }))
        return named() + " tem caracteres que não são dígitos nem letras A-Z";
    if (key.size() != kAccessKeyLength) return named() + " deve ter 44 caracteres, tem " + std::to_string(key.size());
    for (std::size_t i = 0; i < key.size(); ++i)
        if (!AllowedAt(i + 1, key[i]))
            return named() + " tem " + Quoted(key.substr(i, 1)) + " na posição " + std::to_string(i + 1) +
                   ", onde só se admitem " + (InIssuerBase(i + 1) ? "dígitos e letras A-Z" : "dígitos");
    // Computed over the first 43 characters and compared with the 44th, which the loop above has
    // shown to be a digit.
    const char expected = Mod11CheckDigit(key.substr(0, kAccessKeyLength - 1));
    if (key.back() != expected)
        return named() + " tem o dígito verificador " + std::string(1, key.back()) + " errado (o certo é " +
               std::string(1, expected) + ")";
    return std::nullopt;
}

std::vector<std::string> AccessKeyContentProblems(std::string_view key) {
    const auto named = [&] { return "chave de acesso " + Quoted(key); };
    // Reported alone, in place of the separate complaints about month, model and the rest.
    if (key.find_first_not_of('0') == std::string_view::npos) return {named() + " é toda de zeros"};
    std::vector<std::string> problems;
    const std::string_view state = Field(key, 1, 2), month = Field(key, 5, 6), cnpj = Field(key, 7, 20),
                           model = Field(key, 21, 22);
    if (std::find(kStateCodes.begin(), kStateCodes.end(), state) == kStateCodes.end())
        problems.push_back(named() + " tem o código de UF '" + std::string(state) +
                           "' (posições 1-2), que não é de nenhum estado");
    if (TwoDigits(month) < 1 || TwoDigits(month) > 12)
        problems.push_back(named() + " tem o mês '" + std::string(month) + "' (posições 5-6), fora de 01 a 12");
    // The issuer's CNPJ is 14 characters; the message works out the right check digits from its
    // base, so a mistyped digit is easier to spot.
    if (!HasValidCnpjCheckDigits(cnpj))
        problems.push_back(named() + " tem o CNPJ do emitente '" + std::string(cnpj) +
                           "' (posições 7-20) com dígitos verificadores errados (os certos são " +
                           CnpjCheckDigits(cnpj.substr(0, kCnpjBaseLength)) + ")");
    if (model == "65")
        problems.push_back(named() + " tem modelo 65 (NFC-e), sem manifestação do destinatário");
    else if (model != "55")
        problems.push_back(named() + " tem modelo '" + std::string(model) +
                           "' (posições 21-22); só a NF-e, modelo 55, tem manifestação do destinatário");
    return problems;
}

std::optional<std::string> AccessKeyIssueMonthProblem(std::string_view key, TDateTime issued,
                                                      std::string_view issuedText) {
    // The key holds the year in two digits, taken as 20xx: "2503" at positions 3 to 6 is March
    // 2025. An invoice dated 1 April 2025 is then reported as 03/2025 against 04/2025; the day
    // plays no part.
    const int keyYear = 2000 + TwoDigits(Field(key, 3, 4)), keyMonth = TwoDigits(Field(key, 5, 6));
    const TDateTimeParts date = issued.Decode();
    if (keyMonth < 1 || keyMonth > 12) return std::nullopt;  // AccessKeyContentProblems says so
    if (date.Year == keyYear && date.Month == keyMonth) return std::nullopt;
    return "chave de acesso " + Quoted(key) + " é de " + MonthAndYear(keyMonth, keyYear) +
           " (posições 3-6: " + std::string(Field(key, 3, 6)) + "), mas a data de emissão " + Quoted(issuedText) +
           " é de " + MonthAndYear(date.Month, date.Year);
}

}  // namespace server
