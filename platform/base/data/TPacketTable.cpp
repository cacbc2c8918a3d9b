/*
 * Reads values out of a packet's bytes by column and row. Each typed accessor first goes through
 * Checked, which bounds both indexes and hands back the column's pointers, then copies a
 * fixed-width value or slices the text between two offsets. These accessors consult neither the
 * presence bitmap nor the column's kind, so the caller has to pick the matching one and ask IsNull
 * separately.
 */
#include "data/TPacketTable.h"

#include <string>

#include "core/Utf8.h"
#include "data/EDataPacketError.h"

std::optional<std::size_t> TPacketTable::FindColumn(std::string_view name) const {
    for (std::size_t c = 0; c < columns_.size(); ++c)
        if (columns_[c].Info.Name == name) return c;
    return std::nullopt;
}

const TPacketTable::TColumnData& TPacketTable::Checked(std::size_t column, std::size_t row) const {
    if (column >= columns_.size()) throw EDataPacketError("Data packet table: no column " + std::to_string(column));
    if (row >= rows_)
        throw EDataPacketError("Data packet table: no row " + std::to_string(row) + " in column " +
                               columns_[column].Info.Name + " (" + std::to_string(rows_) + " rows)");
    return columns_[column];
}

bool TPacketTable::IsNull(std::size_t column, std::size_t row) const {
    const TColumnData& c = Checked(column, row);
    // One bit per row, lowest bit first, set when a value is present: row 10 is bit 2 of byte 1.
    return (c.Present[row / 8] & (1u << (row % 8))) == 0;
}

std::string_view TPacketTable::String(std::size_t column, std::size_t row) const {
    const TColumnData& c = Checked(column, row);
    const std::uint32_t begin = Offset(c, row);
    // The next row's offset ends this text, hence rows + 1 offsets. The view points into the
    // packet's bytes and must not outlive them.
    return std::string_view(c.Values + begin, Offset(c, row + 1) - begin);
}

double TPacketTable::Float(std::size_t column, std::size_t row) const {
    return Fixed<double>(Checked(column, row), row);
}

TDateTime TPacketTable::DateTime(std::size_t column, std::size_t row) const {
    return TDateTime::FromUnixMilliseconds(Fixed<std::int64_t>(Checked(column, row), row));
}

std::int64_t TPacketTable::Integer(std::size_t column, std::size_t row) const {
    return Fixed<std::int64_t>(Checked(column, row), row);
}

bool TPacketTable::Boolean(std::size_t column, std::size_t row) const {
    return Fixed<std::uint8_t>(Checked(column, row), row) != 0;
}

std::optional<std::size_t> TPacketTable::FirstTextLongerThan(std::size_t column, std::size_t size) const {
    // Checked would throw for row 0 of a table without rows.
    if (rows_ == 0) return std::nullopt;
    const TColumnData& c = Checked(column, 0);
    std::uint32_t begin = Offset(c, 0);
    for (std::size_t r = 0; r < rows_; ++r) {
        const std::uint32_t end = Offset(c, r + 1);
        // Bytes never number fewer than characters: count only the long ones.
        if (end - begin > size && Utf8::Length(std::string_view(c.Values + begin, end - begin)) > size) return r;
        begin = end;
    }
    return std::nullopt;
}

TPacketTable TPacketTable::Emptied() const {
    TPacketTable empty;
    // Only the description is copied. The data pointers stay null and rows_ stays 0, so Checked
    // throws before one is read.
    for (const TColumnData& c : columns_) empty.columns_.push_back({c.Info});
    return empty;
}

std::size_t TPacketTable::HeldBytes() const {
    std::size_t held = sizeof *this + packet_.Bytes().size() + columns_.capacity() * sizeof(TColumnData);
    for (const TColumnData& c : columns_) held += c.Info.Name.capacity();
    return held;
}
