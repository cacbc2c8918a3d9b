#pragma once
// A workbook's first sheet read back from the bytes of its .xlsx (a zip of
// XML parts), to check what a spreadsheet will find in each cell: a text or
// a number, and the number format it is shown with.
#include <map>
#include <string>

struct TXlsxCell {
    bool IsText = false;
    std::string Text;    // a text cell's text
    double Number = 0;   // a number cell's value (a date's day number)
    std::string Format;  // the number format's code ("#,##0.00"), or "builtin:N"
};

// The cells by their reference ("A1", "C12"). Fails with std::runtime_error
// when the bytes are not such a workbook.
std::map<std::string, TXlsxCell> XlsxCells(const std::string& bytes);

// The uncompressed bytes of one part of a zip ("xl/worksheets/sheet1.xml").
std::string ZipPart(const std::string& zip, const std::string& name);

// True when the format shows a number as a date (dd, yyyy; the built-in
// date formats 14 to 22).
bool IsDateFormat(const std::string& format);
