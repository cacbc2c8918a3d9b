#pragma once
// The documents a distribution answer carries, read into the contract's
// TDistributedDocument: each docZip unpacked, checked against the schema its
// schema attribute names (one of the four this server reads), and its fields
// read. A document that fails any step is refused whole with the reason,
// never applied in part.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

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

// How many threads ReadDocZips reads one answer's docZips on, at most.
constexpr unsigned kDocZipReaders = 4;

// ReadDocZip of every docZip, in their order. Reading (unpacking, parsing,
// checking against the schema) is most of what an answer costs, and the
// docZips are independent of each other, so they are read on up to
// kDocZipReaders threads at once (fewer for a short answer or a machine
// with fewer cores): each thread takes the next unread docZip and fills
// its slot. Fails as ReadDocZip does, with the first failure in order.
std::vector<TReadDocument> ReadDocZips(const std::vector<TDocZip>& docZips, const TSchemaSet& schemas);

// dhEmi, dhEvento, dhRecbto ("2024-05-01T10:30:00-03:00") as the wall clock
// of the place that wrote it, the offset dropped; nullopt when the text is
// no such date and time.
std::optional<TDateTime> WallClockOf(const std::string& text);

}  // namespace server
