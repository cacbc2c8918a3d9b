#pragma once
// The CNPJ, a company's federal registration: 12 base characters and two
// check digits. The base holds digits or, in the alphanumeric CNPJ issued
// from July 2026, also the letters A-Z; the check digits are always digits.
// The first check digit is Mod11CheckDigit of the base, the second that of
// the base followed by the first, which is the published rule (weights
// 5,4,3,2,9,8,7,6,5,4,3,2 and 6,5,4,3,2,9,8,7,6,5,4,3,2) written from the right.
#include <cstddef>
#include <optional>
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

// A CNPJ as people write it ("11.222.333/0001-81", letters in either case) in
// the form the store keeps: without dots, slash, dash or spaces, its
// letters upper-case. Other characters stay, for CnpjProblem to name.
std::string NormalizedCnpj(std::string_view text);

// Why cnpj, in the kept form, is no CNPJ (its length, a character out of
// place, its check digits), or nullopt.
std::optional<std::string> CnpjProblem(std::string_view cnpj);

}  // namespace server
