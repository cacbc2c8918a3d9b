/*
 * Turns a grid into text for pasting or into a typed table for files. Both ways start from the
 * indexes of the visible columns, which fix the order of titles and cells. The tab text takes what
 * the grid displays, row by row, while the table reads the values through GridData and settles
 * each column's kind after all rows are seen. The CSV is written from that same table.
 */
#include "GridSpreadsheetText.h"

#include <vector>

#include "GridData.h"
#include "TDBGrid.h"
#include "format/BrazilianCsv.h"
#include "sheet/SheetCsv.h"

namespace {

// Gives positions in the grid's full column list, not among the visible ones: with column 1 of 3
// hidden the result is 0, 2. CellText and Columns() are called with these numbers.
std::vector<int> VisibleColumns(const TDBGrid& grid) {
    std::vector<int> columns;
    for (int i = 0; i < grid.Columns().Count(); ++i)
        if (grid.Columns()[i].Visible()) columns.push_back(i);
    return columns;
}

std::vector<std::string> Titles(const TDBGrid& grid, const std::vector<int>& columns) {
    std::vector<std::string> titles;
    for (int column : columns) titles.push_back(grid.Columns()[column].Title());
    return titles;
}

// The cells as the grid shows them: a pasted text is the user's own act in
// the program pasted into, which shows what it takes, so no guard is added.
void AppendTabLine(std::string& out, const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) out += '\t';
        std::string cell = cells[i];
        // Each character is replaced one for one, so a "\r\n" inside a cell becomes two blanks.
        for (char& c : cell)
            if (c == '\t' || c == '\r' || c == '\n') c = ' ';
        out += cell;
    }
    out += '\n';
}

}  // namespace

std::string GridRowsAsTabText(const TDBGrid& grid, int first, int last) {
    const std::vector<int> columns = VisibleColumns(grid);
    std::string out;
    AppendTabLine(out, Titles(grid, columns));
    std::vector<std::string> cells(columns.size());
    // The range is used as given, so first and last must be rows of the grid; with first greater
    // than last just the title line comes out.
    for (int row = first; row <= last; ++row) {
        for (std::size_t i = 0; i < columns.size(); ++i) cells[i] = grid.CellText(row, columns[i]);
        AppendTabLine(out, cells);
    }
    return out;
}

void WriteGridCsv(const TDBGrid& grid, std::ostream& out) { WriteSheetCsv(GridSheet(grid), out); }

TSheetTable GridSheet(const TDBGrid& grid) {
    const std::vector<int> columns = VisibleColumns(grid);
    TSheetTable sheet;
    std::vector<TField*> fields;
    for (int column : columns) {
        // A column may have no field. It then keeps its place as a Text column with default cells,
        // so titles, fields and cells stay aligned by index.
        TField* field = grid.Columns()[column].Field();
        fields.push_back(field);
        sheet.Columns.push_back({grid.Columns()[column].Title(),
                                 field ? GridData::SheetKind(*field) : TSheetKind::Text});
    }
    // Starts true for every column and is cleared by the first date-time with a time of day. Empty
    // cells do not clear it.
    std::vector<bool> allMidnight(columns.size(), true);
    for (int row = 0; row < grid.RowCount(); ++row) {
        std::vector<TSheetCell>& cells = sheet.Rows.emplace_back(columns.size());
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (fields[i]) cells[i] = GridData::SheetCell(*fields[i], row);
            if (const auto* moment = std::get_if<TDateTime>(&cells[i]); moment && !moment->IsMidnight())
                allMidnight[i] = false;
        }
    }
    // Done after the rows, since one late value can decide: 00:00 in every row makes a Date
    // column, a single 14:30 keeps DateTime. A date-time column without any values becomes Date
    // too.
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (sheet.Columns[i].Kind == TSheetKind::DateTime && allMidnight[i]) sheet.Columns[i].Kind = TSheetKind::Date;
    return sheet;
}
