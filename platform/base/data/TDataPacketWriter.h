#pragma once
// Builds a data packet (docs/datapacket.md) row by row: AppendRow starts a
// row whose values are all null, the Set calls fill the values of that row,
// Finish hands the packet over and starts again with no rows.
#include <cstddef>
#include <cstdint>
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

class TDataPacketWriter {
public:
    // Fails with EDataPacketError for a column the format cannot carry:
    // empty, too long, invalid or repeated name, unknown kind, a negative
    // Size, a Size or FixedChar on a column that is not a string.
    explicit TDataPacketWriter(std::vector<TPacketColumn> columns, TTextCheck textCheck = TTextCheck::Each);

    const std::vector<TPacketColumn>& Columns() const { return columns_; }
    std::size_t RowCount() const { return rows_; }

    void Reserve(std::size_t rows);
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
    struct TColumnData {
        std::vector<std::uint8_t> present;  // the presence bitmap
        std::vector<std::uint32_t> ends;    // strings: end offset of each row's text
        std::vector<TTextChunk> texts;      // strings: the texts, chunk by chunk
        std::size_t textBytes = 0;          // strings: the texts' length
        std::string bytes;                  // other kinds: the values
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

    std::vector<TPacketColumn> columns_;
    std::vector<TColumnData> data_;
    TTextCheck textCheck_;
    std::size_t rows_ = 0;
};
