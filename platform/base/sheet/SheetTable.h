#pragma once
// A table typed for a spreadsheet: columns with a title and a kind, and rows
// of cells. The kind says how a spreadsheet must keep a column's values, so
// that opening the file loses nothing: codes, IEs and access keys are Text
// (a spreadsheet would drop their leading zeros and turn 44 digits into
// 3,5E+043 if they were numbers), amounts are Number, counts Integer, days
// Date and moments DateTime, which the spreadsheet can sum, sort and filter.
//
// Both ends fill one: the grid from its fields (ui/GridSheet.h), the server's
// commands from their rows; XlsxBytes (sheet/XlsxWriter.h) writes it.
#include <string>
#include <variant>
#include <vector>

#include "core/TDateTime.h"

enum class TSheetKind { Text, Integer, Number, Date, DateTime };

struct TSheetColumn {
    std::string Title;
    TSheetKind Kind = TSheetKind::Text;
};

// Empty, a text (UTF-8), a number or a date-time. A cell is written by what
// it holds; its column's kind gives a number or a date-time its format.
using TSheetCell = std::variant<std::monostate, std::string, double, TDateTime>;

struct TSheetTable {
    std::vector<TSheetColumn> Columns;
    std::vector<std::vector<TSheetCell>> Rows;  // each with at most one cell per column
};
