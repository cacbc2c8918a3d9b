#include "Cnpj.h"

#include "FieldRules.h"
#include "Mod11.h"

namespace server {

std::string CnpjCheckDigits(std::string_view base) {
    std::string digits(1, Mod11CheckDigit(base));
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
    const std::string named = "o CNPJ " + Quoted(cnpj);
    if (cnpj.size() != kCnpjLength) return named + " não tem 14 caracteres";
    for (std::size_t i = 0; i < kCnpjLength; ++i) {
        const char c = cnpj[i];
        const bool digit = c >= '0' && c <= '9';
        if (!digit && (i >= kCnpjBaseLength || c < 'A' || c > 'Z'))
            return named + " tem " + (c > ' ' && c < 0x7F ? Quoted(std::string(1, c)) : "um caractere") +
                   " na posição " + std::to_string(i + 1) +
                   (i >= kCnpjBaseLength ? ", onde só cabe um dígito" : ", onde só cabem dígitos e letras A-Z");
    }
    if (!HasValidCnpjCheckDigits(cnpj))
        return named + " tem dígitos verificadores errados (seriam " +
               CnpjCheckDigits(cnpj.substr(0, kCnpjBaseLength)) + ")";
    return std::nullopt;
}

}  // namespace server
