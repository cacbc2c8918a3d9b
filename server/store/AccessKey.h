#pragma once
// The access key of an electronic invoice, 44 characters:
//
//   positions  1-2   cUF   the IBGE code of the issuer's state
//              3-6   AAMM  year and month of issue
//              7-20  CNPJ  the issuer's CNPJ (Cnpj.h): 12 base characters,
//                          digits or letters A-Z, and two check digits
//             21-22  mod   55 for the NF-e (65, the NFC-e, has no recipient
//                          manifestation)
//             23-43        series, number, form of issue, random code
//             44     cDV   Mod11CheckDigit of the first 43
//
// Every position but the CNPJ base (7-18) holds a digit. The store keeps only
// keys of that form; the import checks in addition what the key says.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Mod11.h"
#include "core/TDateTime.h"

namespace server {

constexpr std::size_t kAccessKeyLength = 44;

// key as a DANFE prints it (groups of four split by blanks) or as people type
// it: blanks and dots dropped, letters of the CNPJ base in capitals.
std::string NormalizedAccessKey(std::string_view text);

// What is wrong with key's form (characters by position, length, check
// digit), or nullopt when it has the form of an access key.
std::optional<std::string> AccessKeyProblem(std::string_view key);

// What a key of that form says that no NF-e open to recipient manifestation
// says, each with its own message: all zeros; a cUF that is no state's; a
// month outside 01-12; an issuer CNPJ with wrong check digits; a model other
// than 55.
std::vector<std::string> AccessKeyContentProblems(std::string_view key);

// Whether the key's year and month (AAMM, years 2000-2099) are those of the
// issue date; issuedText is the date as its file wrote it, for the message.
std::optional<std::string> AccessKeyIssueMonthProblem(std::string_view key, TDateTime issued,
                                                      std::string_view issuedText);

}  // namespace server
