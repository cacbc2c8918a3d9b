#pragma once
// The limits of the store's texts, shared by the admin commands, the import
// and the remote methods. Every check raises the server catalogue's refusal
// (contract/ServerMessages.h) naming the field and the value; lengths count
// characters, not bytes.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/QuotedText.h"
#include "protocol/FieldLimits.h"

namespace server {

// The limits of the texts that travel to clients are theirs too.
using protocol::kCompanyCodeLength;
using protocol::kCompanyNameMax;
using protocol::kIeMax;
using protocol::kIssuerNameMax;
using protocol::kLoginMax;

// A company's limit for the conclusive manifestation of a note, in days from
// the note's authorisation (docs/server.md, "Manifestation limits"); the
// schema's default and CHECK repeat these.
constexpr int kDefaultManifestationDays = 90;
constexpr int kMaxManifestationDays = 365;

// text in single quotes for an error message, as QuotedText shows it: a NUL
// would end the message where it is read as a C string (an exception's
// what()), and other controls would forge lines.
inline std::string Quoted(std::string_view text) { return QuotedText(text, '\''); }

// Valid UTF-8 of at most maxChars characters, without control characters
// (C0, tab included, DEL and C1), and not empty nor blanks only unless
// allowed. field names the text in the message ("nome da empresa").
void CheckText(std::string_view field, std::string_view text, std::size_t maxChars, bool mayBeEmpty = false);
// The refusal of a text with a control character (as CheckText refuses it),
// naming field, the character and its position; nullopt for a text without.
std::optional<std::string> ControlCharacterProblem(std::string_view field, std::string_view text);
// A company code as people and spreadsheets write it: a single digit ("1",
// what a spreadsheet leaves of "01") is that company's two-digit code;
// blanks around it are dropped. Any other text is left for CheckCompanyCode
// to judge.
std::string CompanyCodeForm(std::string_view code);
// Exactly two digits.
void CheckCompanyCode(std::string_view code);
// 1 to kMaxManifestationDays.
void CheckManifestationDays(int days);

// The rules of a received note's own values, which the store applies to
// every note it records and the import to every line of a file, so that
// both refuse a value with the same words. Each gives the problem, naming
// the field and the value, or nullopt. The codes are one character:
// manifestation status "0" to "5", situation "0" to "6".
std::optional<std::string> IssuerNameProblem(std::string_view name);
std::optional<std::string> ManifestationStatusProblem(std::string_view code);
std::optional<std::string> SituationProblem(std::string_view code);
std::optional<std::string> NoteValueProblem(std::optional<double> value);

}  // namespace server
