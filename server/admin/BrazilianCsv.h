#pragma once
// A CSV file as a spreadsheet set to Brazil's conventions opens it with a
// double click: UTF-8 with a byte order mark (without it the spreadsheet
// takes the text for Windows-1252), fields separated by ';' (the ',' is the
// decimal comma), lines ending in CRLF, and a field quoted, its quotes
// written twice, only when it holds ';', a quote or a line break. Numbers
// take a decimal comma without thousands points, dates dd/mm/yyyy and
// moments dd/mm/yyyy hh:mm:ss, which such a spreadsheet reads as numbers
// and dates.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/TDateTime.h"

namespace server {

class TBrazilianCsvWriter {
public:
    // Writes the byte order mark.
    explicit TBrazilianCsvWriter(std::ostream& out);

    void Row(const std::vector<std::string>& fields);

    static std::string Decimal(double value);  // two decimals: 1234,50
    static std::string Date(TDateTime date);
    static std::string Moment(TDateTime moment);

private:
    void Field(std::string_view text);

    std::ostream& out_;
};

}  // namespace server
