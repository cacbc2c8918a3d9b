#pragma once
// Imports received notes from a CSV file, all or none. The format
// (docs/server.md): ';' between fields; a header line naming the eight
// columns CDEMPRESA, CDINSCESTA, NRACESSONFE, NMRAZSOCEMIT, DTEMISSAO,
// VRNOTAFISC, IDSTATUSMANIF, IDSITUACAO in any order; one note per line, its
// numbers and dates in Brazilian or ISO form (SpreadsheetValues.h); text in
// UTF-8, WINDOWS-1252 or ISO-8859-1 (TextDecoding.h).
//
// Every line is checked whole, and every problem of every line is reported:
// its encoding and its quotes, each field's value, what its access key says
// (AccessKey.h) and whether it agrees with the issue date, a key repeated in
// the file, its company and IE, and for the lines without problems of their
// own the note already recorded under the key (TStore::ImportNotes). A file
// with any problem writes nothing.
#include <cstddef>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ImportProblem.h"
#include "TextDecoding.h"
#include "core/TDateTime.h"

namespace server {

class TStore;

constexpr char kCsvSeparator = ';';

// How far past the server's clock an issue date may be: the issuer's clock
// may run in another of Brazil's time zones, which lie within three hours of
// each other (Acre to Fernando de Noronha).
constexpr std::int64_t kIssueLeadMs = 3 * 3600 * 1000;

struct TImportSettings {
    TDateTime Now;  // the server's clock in its zone
    std::string Encoding = kDefaultEncoding;
    bool DryRun = false;  // check and count, write nothing
};

// What the file did, or would do: the notes added, those whose status and
// situation changed, those left as they were (Concluded of them because a
// conclusion took them), and the lines refused.
struct TImportSummary {
    std::size_t New = 0;
    std::size_t Updated = 0;
    std::size_t Unchanged = 0;
    std::size_t Concluded = 0;
    std::size_t Refused = 0;
};

// Lists every problem found, by line; nothing was imported.
class EImportError : public std::runtime_error {
public:
    EImportError(std::vector<TImportProblem> problems, const TImportSummary& summary);
    const std::vector<TImportProblem>& Problems() const { return problems_; }
    const TImportSummary& Summary() const { return summary_; }

private:
    std::vector<TImportProblem> problems_;
    TImportSummary summary_;
};

// Fails with EImportError, or EServerError for an unknown encoding, having
// written nothing.
TImportSummary ImportNotesCsv(TStore& store, std::istream& in, const TImportSettings& settings);

}  // namespace server
