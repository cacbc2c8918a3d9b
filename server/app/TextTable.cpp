/*
 * Lays out terminal text in two passes, measuring widths in characters first and padding with
 * spaces after. Add escapes the cells before storing them, so Print measures the very text it
 * shows.
 */
#include "TextTable.h"

#include <algorithm>

#include "core/QuotedText.h"
#include "core/Utf8.h"

namespace server {

TTextTable::TTextTable(std::vector<std::string> headers) { lines_.push_back(std::move(headers)); }

void TTextTable::Add(std::vector<std::string> row) {
    for (std::string& cell : row) cell = EscapedText(cell);
    lines_.push_back(std::move(row));
}

void TTextTable::Print(std::ostream& out, const std::string& whenEmpty) const {
    if (lines_.size() == 1) {
        out << whenEmpty << '\n';
        return;
    }
    std::vector<std::size_t> widths(lines_.front().size());
    // A row may be shorter than the header; cells beyond the header's count are left out.
    for (const auto& line : lines_)
        for (std::size_t c = 0; c < line.size() && c < widths.size(); ++c)
            widths[c] = std::max(widths[c], Utf8::Length(line[c]));
    for (const auto& line : lines_) {
        std::string text;
        for (std::size_t c = 0; c < line.size() && c < widths.size(); ++c) {
            if (c > 0) text += "  ";
            text += line[c];
            // The last cell of a line gets no padding, which avoids trailing spaces.
            if (c + 1 < line.size()) text.append(widths[c] - Utf8::Length(line[c]), ' ');
        }
        out << text << '\n';
    }
}

void PrintFields(std::ostream& out, const TFields& fields) {
    std::size_t width = 0;
    for (const auto& [label, value] : fields) width = std::max(width, Utf8::Length(label));
    // With the labels CNPJ and Login the width is 5, so "CNPJ:" is followed by two spaces and
    // "Login:" by one.
    for (const auto& [label, value] : fields)
        out << label << ':' << std::string(width - Utf8::Length(label) + 1, ' ') << EscapedText(value) << '\n';
}

}  // namespace server
