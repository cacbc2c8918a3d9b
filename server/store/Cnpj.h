#pragma once
// The CNPJ, a company's federal registration: 12 base characters and two
// check digits. The base holds digits or, in the alphanumeric CNPJ issued
// from July 2026, also the letters A-Z; the check digits are always digits.
// The first check digit is Mod11CheckDigit of the base, the second that of
// the base followed by the first, which is the published rule (weights
// 5,4,3,2,9,8,7,6,5,4,3,2 and 6,5,4,3,2,9,8,7,6,5,4,3,2) written from the right.
#include <cstddef>
#include <string>
#include <string_view>

namespace server {

constexpr std::size_t kCnpjBaseLength = 12;
constexpr std::size_t kCnpjLength = 14;

// The two check digits of a base of kCnpjBaseLength characters.
std::string CnpjCheckDigits(std::string_view base);

// Whether the last two of cnpj's kCnpjLength characters are the check
// digits of the others.
bool HasValidCnpjCheckDigits(std::string_view cnpj);

}  // namespace server
