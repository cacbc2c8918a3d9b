#pragma once
// Text for the terminal, aligned by characters (names carry accents): a
// table of a header line and rows, each column as wide as its widest cell;
// and the fields of one record. The rows' cells and the fields' values are
// shown with their control characters escaped (core/QuotedText.h): a value
// stored with a line break or an escape by an older version or another tool
// can neither forge a line nor steer the terminal.
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace server {

class TTextTable {
public:
    explicit TTextTable(std::vector<std::string> headers);

    void Add(std::vector<std::string> row);
    // The header and the rows; a line saying so when there are no rows.
    void Print(std::ostream& out, const std::string& whenEmpty) const;

private:
    std::vector<std::vector<std::string>> lines_;  // the header first
};

// One "label: value" line per field, the values aligned.
using TFields = std::vector<std::pair<std::string, std::string>>;
void PrintFields(std::ostream& out, const TFields& fields);

}  // namespace server
