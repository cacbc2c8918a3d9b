#pragma once
// Imports received notes from a CSV file, all or none. The format
// (docs/server.md): UTF-8; ';' between fields; a header line naming the
// eight columns CDEMPRESA, CDINSCESTA, NRACESSONFE, NMRAZSOCEMIT, DTEMISSAO,
// VRNOTAFISC, IDSTATUSMANIF, IDSITUACAO in any order; one note per line.
#include <cstddef>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace server {

class TStore;

struct TImportProblem {
    std::size_t Line = 0;
    std::string Message;
};

// Lists every problem found, by line; nothing was imported.
class EImportError : public std::runtime_error {
public:
    explicit EImportError(std::vector<TImportProblem> problems);
    const std::vector<TImportProblem>& Problems() const { return problems_; }

private:
    std::vector<TImportProblem> problems_;
};

constexpr char kCsvSeparator = ';';

// Returns how many notes were imported; fails with EImportError.
std::size_t ImportNotesCsv(TStore& store, std::istream& in);

}  // namespace server
