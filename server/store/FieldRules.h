#pragma once
// The limits of the store's texts, shared by the admin commands, the import
// and the remote methods. Every check raises the server catalogue's refusal
// (contract/ServerMessages.h) naming the field and the value; lengths count
// characters, not bytes.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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

// text in single quotes for an error message, control characters (NUL
// too) escaped as \xNN, cut after a few dozen characters so that an
// oversized input does not flood the reply.
std::string Quoted(std::string_view text);

// Valid UTF-8 of at most maxChars characters, and not empty nor blanks only
// unless allowed. field names the text in the message ("nome da empresa").
void CheckText(std::string_view field, std::string_view text, std::size_t maxChars, bool mayBeEmpty = false);
// Exactly two digits.
void CheckCompanyCode(std::string_view code);
// 1 to kMaxManifestationDays.
void CheckManifestationDays(int days);

// A one-character code from first to last ("0" to "5"); the problem, named
// by field, otherwise.
std::optional<std::string> CodeProblem(std::string_view field, std::string_view code, char first, char last);

}  // namespace server
