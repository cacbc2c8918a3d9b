/*
 * Computes a CNPJ's check digits and compares them with those written.
 */
#include "Cnpj.h"

#include "Mod11.h"

namespace server {

std::string CnpjCheckDigits(std::string_view base) {
    std::string digits(1, Mod11CheckDigit(base));
    digits += Mod11CheckDigit(std::string(base) + digits);
    return digits;
}

bool HasValidCnpjCheckDigits(std::string_view cnpj) {
    // The length is tested first because substr throws when its start lies past the end.
    return cnpj.size() == kCnpjLength &&
           cnpj.substr(kCnpjBaseLength) == CnpjCheckDigits(cnpj.substr(0, kCnpjBaseLength));
}

}  // namespace server
