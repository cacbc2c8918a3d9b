#pragma once
// Builds a data packet (docs/datapacket.md) row by row: AppendRow starts a
// row whose values are all null, the Set calls fill the values of that row,
// Finish hands the packet over and starts again with no rows.
//
// In version 1 every column holds all rows, so nothing of the packet is
// complete before its last row. In version 2 the rows go in groups: once a
// group's last row is set (the next AppendRow, or Finish), its bytes are
// final, and a writer given a sink hands them over at once, the packet's
// head before the first group, so that they can be sent while the next rows
// are read; Finish then gives the rest. The bytes handed over, in order,
// followed by Finish's, are the packet.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/TDataPacket.h"
#include "core/TDateTime.h"
#include "data/TPacketColumn.h"

// Whether SetString checks its texts, or the caller vouches for them: a
// server whose store checked every text on the way in need not check a
// million of them again on the way out (a third of building a big packet).
// Either way a reader refuses a packet whose texts break the format.
enum class TTextCheck { Each, DoneByCaller };

// Version 2's row groups: how many rows each holds (all but the last hold
// that many), and where the complete ones go; without a sink Finish gives
// them with the rest.
struct TRowGroups {
    using TSink = std::function<void(TDataPacket bytes)>;
    std::size_t RowsPerGroup = 2048;
    TSink Sink;
};

class TDataPacketWriter {
public:
    // Version 1. Fails with EDataPacketError for a column the format cannot
    // carry: empty, too long, invalid or repeated name, unknown kind, a
    // negative Size, a Size or FixedChar on a column that is not a string.
    explicit TDataPacketWriter(std::vector<TPacketColumn> columns, TTextCheck textCheck = TTextCheck::Each);
    // Version 2, in groups; also fails for RowsPerGroup 0 or above the row limit.
    TDataPacketWriter(std::vector<TPacketColumn> columns, TTextCheck textCheck, TRowGroups groups);

    const std::vector<TPacketColumn>& Columns() const { return columns_; }
    std::size_t RowCount() const { return rows_; }

    // Room for rows (version 2: for the rows of a group, which each group
    // gets anyway).
    void Reserve(std::size_t rows);
    // Version 2: a sink's failure comes out of AppendRow or Finish.
    void AppendRow();

    // Each sets the value of the last appended row; setting it again replaces
    // it. They fail with EDataPacketError when there is no row, the column
    // does not exist or holds another kind, and SetString also for a text
    // that is not valid UTF-8 or has more characters than the column's Size
    // (unless the caller vouched for its texts).
    void SetString(std::size_t column, std::string_view value);
    void SetFloat(std::size_t column, double value);
    void SetDateTime(std::size_t column, TDateTime value);
    void SetInteger(std::size_t column, std::int64_t value);
    void SetBoolean(std::size_t column, bool value);

    // Version 2 with a sink: the bytes not handed over yet.
    TDataPacket Finish();

private:
    // Each part as the packet carries it, so Finish copies nothing. A column
    // holds the rows up to its last value; the nulls after it are added by
    // the next value or by Finish, so a row costs nothing for the columns it
    // leaves null. The texts go in chunks that never grow, so none is copied
    // (a growing buffer of many MB would be, again and again); a text never
    // spans two chunks.
    struct TTextChunk {
        std::unique_ptr<char[]> bytes;  // not cleared: only the first size are used
        std::size_t size = 0, capacity = 0;
    };
    // A column's values in the rows of the group being written (version 1:
    // of all rows).
    struct TColumnData {
        std::vector<std::uint8_t> present;  // the presence bitmap
        std::vector<std::uint32_t> ends;    // strings: end offset of each row's text
        std::vector<TTextChunk> texts;      // strings: the texts, chunk by chunk
        std::size_t textBytes = 0;          // strings: the texts' length
        std::size_t firstChunk = 0;         // strings: the capacity the texts start with
        std::string bytes;                  // other kinds: the values
    };
    // Pieces of the packet and the memory they point into.
    struct TPieces {
        std::vector<std::shared_ptr<const void>> owners;
        std::vector<std::string_view> views;
        std::size_t size = 0;
    };

    TColumnData& Slot(std::size_t column, TFieldKind kind);
    void MarkPresent(TColumnData& d) const;
    void CheckText(std::size_t column, std::string_view value) const;
    void CheckUnicodeText(std::size_t column, std::string_view value) const;
    void SetFixed(std::size_t column, TFieldKind kind, const void* value);
    static void AppendText(TColumnData& d, std::string_view value);
    static void DropText(TColumnData& d, std::size_t row);
    [[noreturn]] void Fail(std::size_t column, const std::string& message) const;
    [[noreturn]] void FailSlot(std::size_t column, TFieldKind kind) const;
    void FillNulls();
    std::string Head() const;
    std::size_t SectionBytes() const;
    // The group's bytes, the packet's head first if it has not gone yet,
    // added to out; data_ starts again for the next group.
    void CloseGroup(TPieces& out);
    void StartGroup();
    // Version 2: the full group to the sink, or to kept_.
    void HandOverGroup();
    TDataPacket Take(TPieces& pieces);

    std::vector<TPacketColumn> columns_;
    std::vector<TColumnData> data_;
    std::vector<std::size_t> textHints_;  // of each column, the last group's text bytes
    TTextCheck textCheck_;
    std::uint16_t version_;
    TRowGroups groups_;  // version 2
    TPieces kept_;       // version 2 without a sink: the groups closed so far
    bool headOut_ = false;
    std::size_t rows_ = 0;       // in the packet
    std::size_t groupRows_ = 0;  // in data_: the group's (version 1: rows_)
};
