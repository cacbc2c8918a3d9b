#pragma once
// The mod-11 check digit of the federal registries, shared by the access key
// and the CNPJ: weights 2 to 9 from the right, repeating; each character
// counts its ASCII code minus 48 (so a letter of an alphanumeric CNPJ counts
// too); 0 when the remainder of 11 is 0 or 1, else 11 minus the remainder.
#include <string_view>

namespace server {

char Mod11CheckDigit(std::string_view text);

}  // namespace server
