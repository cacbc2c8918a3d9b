#include "GridSpreadsheetText.h"

#include <vector>

#include "GridData.h"
#include "TDBGrid.h"
#include "format/BrazilianCsv.h"

namespace {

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
    for (int row = first; row <= last; ++row) {
        for (std::size_t i = 0; i < columns.size(); ++i) cells[i] = grid.CellText(row, columns[i]);
        AppendTabLine(out, cells);
    }
    return out;
}

void WriteGridCsv(const TDBGrid& grid, std::ostream& out) {
    const std::vector<int> columns = VisibleColumns(grid);
    TBrazilianCsvWriter csv(out);
    csv.Row(Titles(grid, columns));
    std::vector<std::string> cells(columns.size());
    for (int row = 0; row < grid.RowCount(); ++row) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            TField* field = grid.Columns()[columns[i]].Field();
            cells[i] = field ? GridData::SpreadsheetText(*field, row) : std::string();
        }
        csv.Row(cells);
    }
}
