/*
 * Reads values straight from the packet's bytes. The typed accessors first call Checked, which
 * turns a table row into a group's cells and a row within them, and then copy the value out with
 * memcpy. They do not compare the column's Kind with the type asked for, nor look at the presence
 * bitmap, so the caller picks the matching accessor and asks IsNull itself. A string_view from
 * String points into the packet's bytes and must not outlive them.
 */
#include "data/TPacketTable.h"

#include <string>

#include "core/Utf8.h"
#include "data/EDataPacketError.h"

std::optional<std::size_t> TPacketTable::FindColumn(std::string_view name) const {
    for (std::size_t c = 0; c < columns_.size(); ++c)
        if (columns_[c].Name == name) return c;
    return std::nullopt;
}

TPacketTable::TPlace TPacketTable::Checked(std::size_t column, std::size_t row) const {
    if (column >= columns_.size()) throw EDataPacketError("Data packet table: no column " + std::to_string(column));
    if (row >= rows_)
        throw EDataPacketError("Data packet table: no row " + std::to_string(row) + " in column " +
                               columns_[column].Name + " (" + std::to_string(rows_) + " rows)");
    // With 3 columns and 100 rows per group, column 1 of row 250 is cell 2 * 3 + 1 = 7, row 50
    // there.
    return {cells_[row / rowsPerGroup_ * columns_.size() + column], row % rowsPerGroup_};
}

bool TPacketTable::IsNull(std::size_t column, std::size_t row) const {
    const TPlace at = Checked(column, row);
    // Bits run from the lowest up, and a set bit means present: row 10 of a group is bit 2 of byte
    // 1.
    return (at.Cells.Present[at.Row / 8] & (1u << (at.Row % 8))) == 0;
}

std::string_view TPacketTable::String(std::size_t column, std::size_t row) const {
    const TPlace at = Checked(column, row);
    const std::uint32_t begin = Offset(at.Cells, at.Row);
    return std::string_view(at.Cells.Values + begin, Offset(at.Cells, at.Row + 1) - begin);
}

double TPacketTable::Float(std::size_t column, std::size_t row) const { return Fixed<double>(Checked(column, row)); }

TDateTime TPacketTable::DateTime(std::size_t column, std::size_t row) const {
    return TDateTime::FromUnixMilliseconds(Fixed<std::int64_t>(Checked(column, row)));
}

std::int64_t TPacketTable::Integer(std::size_t column, std::size_t row) const {
    return Fixed<std::int64_t>(Checked(column, row));
}

bool TPacketTable::Boolean(std::size_t column, std::size_t row) const {
    return Fixed<std::uint8_t>(Checked(column, row)) != 0;
}

std::optional<std::size_t> TPacketTable::FirstTextLongerThan(std::size_t column, std::size_t size) const {
    // Comes before Checked, which would throw for row 0 of a table without rows.
    if (rows_ == 0) return std::nullopt;
    Checked(column, 0);
    for (std::size_t first = 0; first < rows_; first += rowsPerGroup_) {
        const TCells& c = cells_[first / rowsPerGroup_ * columns_.size() + column];
        // The last group may be short: 250 rows in groups of 100 leave it 50.
        const std::size_t rows = std::min(rowsPerGroup_, rows_ - first);
        std::uint32_t begin = Offset(c, 0);
        for (std::size_t r = 0; r < rows; ++r) {
            const std::uint32_t end = Offset(c, r + 1);
            // Bytes never number fewer than characters: count only the long ones.
            if (end - begin > size && Utf8::Length(std::string_view(c.Values + begin, end - begin)) > size)
                return first + r;
            begin = end;
        }
    }
    return std::nullopt;
}

TPacketTable TPacketTable::Emptied() const {
    // The packet is left behind, so the result does not keep its bytes alive.
    TPacketTable empty;
    empty.columns_ = columns_;
    return empty;
}

std::size_t TPacketTable::HeldBytes() const {
    std::size_t held = sizeof *this + packet_.Size() + columns_.capacity() * sizeof(TPacketColumn) +
                       cells_.capacity() * sizeof(TCells);
    for (const TPacketColumn& c : columns_) held += c.Name.capacity();
    return held;
}
