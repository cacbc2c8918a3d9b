/*
 * Brings a typed CNPJ to its kept form, computes its check digits and explains what is wrong with
 * one. The checks expect the kept form, so typed text goes through NormalizedCnpj first:
 * CnpjProblem reports a dot or a lower-case letter as an error.
 */
#include "Cnpj.h"

#include "FieldRules.h"
#include "Mod11.h"
#include "contract/ServerMessages.h"

namespace server {

std::string CnpjCheckDigits(std::string_view base) {
    std::string digits(1, Mod11CheckDigit(base));
    // The second digit also covers the first, so the order is fixed: base 112223330001 gives 8,
    // then 1.
    digits += Mod11CheckDigit(std::string(base) + digits);
    return digits;
}

bool HasValidCnpjCheckDigits(std::string_view cnpj) {
    return cnpj.size() == kCnpjLength &&
           cnpj.substr(kCnpjBaseLength) == CnpjCheckDigits(cnpj.substr(0, kCnpjBaseLength));
}

std::string NormalizedCnpj(std::string_view text) {
    std::string cnpj;
    for (const char c : text) {
        if (c == '.' || c == '/' || c == '-' || c == ' ') continue;
        cnpj += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return cnpj;
}

std::optional<std::string> CnpjProblem(std::string_view cnpj) {
    const std::string named = Quoted(cnpj);
    if (cnpj.size() != kCnpjLength) return Message<TServerText::CnpjLength>(named);
    for (std::size_t i = 0; i < kCnpjLength; ++i) {
        const char c = cnpj[i];
        if (c >= '0' && c <= '9') continue;
        // A byte outside printable ASCII may be a piece of a longer UTF-8 character, so it is
        // described and not shown.
        const std::string shown = c > ' ' && c < 0x7F ? Quoted(std::string(1, c)) : "um caractere";
        if (i >= kCnpjBaseLength)
            return Message<TServerText::CnpjCheckDigitCharacter>(named, shown, std::to_string(i + 1));
        if (c < 'A' || c > 'Z') return Message<TServerText::CnpjBaseCharacter>(named, shown, std::to_string(i + 1));
    }
    if (!HasValidCnpjCheckDigits(cnpj))
        return Message<TServerText::CnpjCheckDigits>(named, CnpjCheckDigits(cnpj.substr(0, kCnpjBaseLength)));
    return std::nullopt;
}

}  // namespace server
