/*
 * Searches a grid's rows for a piece of text, comparing folded texts without blanks. The wanted
 * text is prepared once, then each row's visible cells are prepared the same way and searched
 * until one contains it. A match must lie within a single cell.
 */
#include "GridFind.h"

#include <algorithm>
#include <string>

#include "TDBGrid.h"
#include "core/TextFold.h"

namespace {

std::string Comparable(std::string_view text) {
    std::string folded = FoldedText(text);
    // Blanks go from both sides of the comparison: "1234 5678" becomes "12345678" and is found in
    // a cell shown either way.
    std::erase_if(folded, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    return folded;
}

bool RowHolds(const TDBGrid& grid, int row, const std::string& wanted) {
    for (int column = 0; column < grid.Columns().Count(); ++column)
        if (grid.Columns()[column].Visible() &&
            Comparable(grid.CellText(row, column)).find(wanted) != std::string::npos)
            return true;
    return false;
}

}  // namespace

std::optional<int> FindGridRow(const TDBGrid& grid, std::string_view text, int from) {
    const std::string wanted = Comparable(text);
    const int rows = grid.RowCount();
    // An empty text would be found in every cell, and with no rows the clamp below would have an
    // upper bound of -1.
    if (wanted.empty() || rows == 0) return std::nullopt;
    const int start = std::clamp(from, 0, rows - 1);
    for (int i = 0; i < rows; ++i) {
        // With 5 rows and from = 3 the order is 3, 4, 0, 1, 2, so each row is tried once.
        const int row = (start + i) % rows;
        if (RowHolds(grid, row, wanted)) return row;
    }
    return std::nullopt;
}
