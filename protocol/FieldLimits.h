#pragma once
// The limits of the texts that travel between the client and the server:
// the sizes of the data packets' text columns and the most characters a
// text argument may hold. The store keeps its texts within the same limits,
// so every stored text fits its column. Lengths count characters, not bytes.
#include <cstddef>

namespace protocol {

inline constexpr std::size_t kCompanyCodeLength = 2;
inline constexpr std::size_t kCompanyNameMax = 40;
inline constexpr std::size_t kIeMax = 16;
inline constexpr std::size_t kIssuerNameMax = 250;
inline constexpr std::size_t kLoginMax = 64;
// The column of the access key holds more than the key's 44 digits, as the
// screen's table has it.
inline constexpr std::size_t kAccessKeyColumnSize = 50;
// An access key as a manifestation names it: exactly its 44 characters.
inline constexpr std::size_t kAccessKeyChars = 44;
// The most notes one manifestation call sends: the sender sends them in
// lots of 20, one after the other, so a call of this many ends within the
// few minutes a client waits for it; a client with more makes more calls.
inline constexpr std::size_t kManifestationKeysMax = 100;
// The justification of the event "Operação não Realizada": empty for the
// other events.
inline constexpr std::size_t kJustificationMin = 15;
inline constexpr std::size_t kJustificationMax = 255;
// The authority's answer for one note: its text (xMotivo, at most 255
// characters, or the text of a failure of the lot) and its protocol number.
inline constexpr std::size_t kReturnTextMax = 1000;
inline constexpr std::size_t kProtocolNumberMax = 15;
// The one-character codes: a note's manifestation status and situation.
inline constexpr std::size_t kCodeLength = 1;

}  // namespace protocol
