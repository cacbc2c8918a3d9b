#pragma once
// The access key of an electronic invoice: 44 characters, all digits except
// the issuer's CNPJ base (positions 7-18), which the alphanumeric CNPJ lets
// hold the letters A-Z too; position 44 is a mod-11 check digit over the
// first 43.
#include <optional>
#include <string>
#include <string_view>

namespace server {

constexpr std::size_t kAccessKeyLength = 44;

// The mod-11 check digit of text, as access keys and CNPJs use it: weights
// 2 to 9 from the right, repeating; each character counts its ASCII code
// minus 48 (so a letter counts too); 0 when the remainder of 11 is 0 or 1,
// else 11 minus the remainder.
char Mod11CheckDigit(std::string_view text);

// What is wrong with key, or nullopt when it is a valid access key.
std::optional<std::string> AccessKeyProblem(std::string_view key);

}  // namespace server
