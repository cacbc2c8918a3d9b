#pragma once
// A CSV file as a spreadsheet set to Brazil's conventions opens it with a
// double click: UTF-8 with a byte order mark (without it the spreadsheet
// takes the text for Windows-1252), fields separated by ';' (the ',' is the
// decimal comma), lines ending in CRLF, and a field quoted, its quotes
// written twice, only when it holds ';', a quote or a line break. Numbers
// take a decimal comma without thousands points, dates dd/mm/yyyy and
// moments dd/mm/yyyy hh:mm:ss, which such a spreadsheet reads as numbers
// and dates.
//
// A field that a spreadsheet would run as a formula is written as text
// (SpreadsheetSafe): the texts come from outside (an issuer's name is what
// its invoice says), and a formula in them must not run on the desktop of
// whoever opens the file.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/TDateTime.h"

class TBrazilianCsvWriter {
public:
    // Writes the byte order mark.
    explicit TBrazilianCsvWriter(std::ostream& out);

    // Each field through SpreadsheetSafe.
    void Row(const std::vector<std::string>& fields);
    // The same, with the fields marked in quoted always between quotes: a
    // spreadsheet told to take quoted fields as text (sheet/SheetCsv.h)
    // keeps them as they are, leading zeros and long digit runs included,
    // and a script reads them as any quoted field.
    void Row(const std::vector<std::string>& fields, const std::vector<bool>& quoted);

    static std::string Decimal(double value);  // two decimals: 1234,50
    static std::string Number(double value);   // as many decimals as it has: 1234,5
    static std::string Date(TDateTime date);
    static std::string Moment(TDateTime moment);

private:
    void Field(std::string_view text, bool quoted);

    std::ostream& out_;
};

// text as a spreadsheet takes it as data: a leading apostrophe, which the
// spreadsheet reads as "text follows" and does not show, when text begins
// with what starts a formula (=, +, -, @, a tab or a carriage return),
// unless it is a number as these files and the screens write them
// ("-1234,5", "-1.234,50"); text as it is otherwise.
std::string SpreadsheetSafe(std::string_view text);
