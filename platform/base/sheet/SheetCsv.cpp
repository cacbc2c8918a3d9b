/*
 * Writes a typed table as CSV through TBrazilianCsvWriter: the titles first, all quoted, then the
 * rows in order. What a cell holds decides how it becomes text, and its column's kind picks
 * between two forms of a number or a date-time.
 */
#include "sheet/SheetCsv.h"

#include <algorithm>

#include "format/BrazilianCsv.h"

namespace {

std::string CsvText(const TSheetCell& cell, TSheetKind kind) {
    if (const auto* text = std::get_if<std::string>(&cell)) return *text;
    if (const auto* number = std::get_if<double>(&cell))
        return kind == TSheetKind::Number ? TBrazilianCsvWriter::Decimal(*number)
                                          : TBrazilianCsvWriter::Number(*number);
    if (const auto* moment = std::get_if<TDateTime>(&cell))
        return kind == TSheetKind::Date ? TBrazilianCsvWriter::Date(*moment) : TBrazilianCsvWriter::Moment(*moment);
    return {};
}

}  // namespace

void WriteSheetCsv(const TSheetTable& table, std::ostream& out) {
    TBrazilianCsvWriter csv(out);
    std::vector<std::string> fields;
    for (const TSheetColumn& column : table.Columns) fields.push_back(column.Title);
    csv.Row(fields, std::vector<bool>(fields.size(), true));
    std::vector<bool> quoted;
    // Quoting follows the column, not the cell, so a number held in a Text column is quoted too.
    for (const TSheetColumn& column : table.Columns) quoted.push_back(column.Kind == TSheetKind::Text);
    for (const std::vector<TSheetCell>& row : table.Rows) {
        // A short row is filled out with empty fields, and cells past the last column are dropped.
        fields.assign(table.Columns.size(), std::string());
        for (std::size_t c = 0; c < std::min(row.size(), fields.size()); ++c)
            fields[c] = CsvText(row[c], table.Columns[c].Kind);
        csv.Row(fields, quoted);
    }
}
