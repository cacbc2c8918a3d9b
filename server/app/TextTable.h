#pragma once
// A table of text for the terminal: a header line and rows, each column as
// wide as its widest cell, counted in characters (names carry accents).
#include <ostream>
#include <string>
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

}  // namespace server
