#pragma once
// A grid's rows as other programs take them: the visible columns in the
// grid's order, under a line of their titles, the rows in the dataset's
// order. The copied text holds the cells exactly as shown; every cell of a
// written file goes through SpreadsheetSafe (format/BrazilianCsv.h), so a
// text from outside never runs as a formula where the file is opened.
#include <ostream>
#include <string>

#include "sheet/SheetTable.h"

class TDBGrid;

// Rows first to last (0-based, inclusive) as tab-separated display texts,
// one line each ending in '\n': what a spreadsheet pastes into its columns.
// A tab or line break inside a text becomes a blank, as it would split the
// cell.
std::string GridRowsAsTabText(const TDBGrid& grid, int first, int last);

// Every row as a Brazilian spreadsheet's CSV file (sheet/SheetCsv.h) of
// GridSheet's table: numbers and date-times by value, texts as they are
// shown and between quotes.
void WriteGridCsv(const TDBGrid& grid, std::ostream& out);

// Every row as a typed table for a workbook (sheet/XlsxWriter.h): the
// visible columns under their titles, each of its field's kind
// (GridData::SheetKind); a date-time column whose values all fall at
// midnight is a Date column.
TSheetTable GridSheet(const TDBGrid& grid);
