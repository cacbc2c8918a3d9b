#pragma once
// The documents a distribution answer carries, read into the contract's
// TDistributedDocument: each docZip unpacked, checked against the schema its
// schema attribute names (one of the four this server reads), and its fields
// read. A document that fails any step is refused whole with the reason,
// never applied in part.
#include <cstdint>
#include <string>
#include <variant>

#include "TSchemaSet.h"
#include "contract/TDistributionLedger.h"

namespace server {

// A docZip as the answer gives it.
struct TDocZip {
    std::uint64_t Nsu = 0;
    std::string Schema;
    std::string Content;  // base64 of the gzip of the XML
};

// Why a document was not read: the catalogue's text, naming its NSU.
struct TRefusedDocument {
    std::uint64_t Nsu = 0;
    std::string Schema;
    std::string Reason;
};

using TReadDocument = std::variant<TDistributedDocument, TRefusedDocument>;

// Reads docZip against schemas. Throws nothing for a bad document; fails
// with EDfeError (Setup) only when a known schema's file cannot be read.
TReadDocument ReadDocZip(const TDocZip& docZip, const TSchemaSet& schemas);

// dhEmi, dhEvento, dhRecbto ("2024-05-01T10:30:00-03:00") as the wall clock
// of the place that wrote it, the offset dropped; nullopt when the text is
// no such date and time.
std::optional<TDateTime> WallClockOf(const std::string& text);

}  // namespace server
