#pragma once
// The table a data packet carries, read in place: the values stay in the
// packet's bytes, which this table shares, and every access is O(1): row r
// is row r % RowsPerGroup of group r / RowsPerGroup (a version 1 packet is
// one group).
// Only TDataPacketReader builds tables from packets, after validating them,
// so the accessors trust the bytes; they check the row and column asked for.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "core/TDataPacket.h"
#include "core/TDateTime.h"
#include "data/TPacketColumn.h"

class TPacketTable {
public:
    TPacketTable() = default;  // no columns, no rows

    std::size_t RowCount() const { return rows_; }
    std::size_t ColumnCount() const { return columns_.size(); }
    const TPacketColumn& Column(std::size_t column) const { return columns_.at(column); }
    std::optional<std::size_t> FindColumn(std::string_view name) const;

    bool IsNull(std::size_t column, std::size_t row) const;
    std::string_view String(std::size_t column, std::size_t row) const;
    double Float(std::size_t column, std::size_t row) const;
    TDateTime DateTime(std::size_t column, std::size_t row) const;
    std::int64_t Integer(std::size_t column, std::size_t row) const;
    bool Boolean(std::size_t column, std::size_t row) const;

    // The first row of a string column whose text has more than size
    // characters, or nullopt.
    std::optional<std::size_t> FirstTextLongerThan(std::size_t column, std::size_t size) const;

    // The same columns without rows.
    TPacketTable Emptied() const;

    // The memory this table keeps alive: the packet's bytes and its own index.
    std::size_t HeldBytes() const;

    // Where one column's values of one group lie in the packet, as the
    // reader found them.
    struct TCells {
        const unsigned char* Present = nullptr;  // presence bitmap
        const unsigned char* Offsets = nullptr;  // strings: the group's rows + 1 uint32
        const char* Values = nullptr;            // texts, or the fixed-width values
    };

private:
    friend class TDataPacketReader;

    // A row's place: the cells of its group and column, and its row there.
    struct TPlace {
        const TCells& Cells;
        std::size_t Row;
    };

    TPlace Checked(std::size_t column, std::size_t row) const;
    template <class T>
    static T Fixed(const TPlace& at) {
        T value;
        std::memcpy(&value, at.Cells.Values + at.Row * sizeof(T), sizeof(T));
        return value;
    }
    static std::uint32_t Offset(const TCells& c, std::size_t index) {
        std::uint32_t value;
        std::memcpy(&value, c.Offsets + index * sizeof value, sizeof value);
        return value;
    }

    TDataPacket packet_;
    std::vector<TPacketColumn> columns_;
    std::vector<TCells> cells_;  // of group g and column c at g * ColumnCount() + c
    std::size_t rows_ = 0;
    std::size_t rowsPerGroup_ = 1;
};
