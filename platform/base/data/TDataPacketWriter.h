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
//
// A server calls the Set calls a million times for one packet, so they are
// inline here and each is a few plain stores: AppendRow makes sure every
// column has room for the row (growing the buffers, or closing the group,
// out of line), the buffers of presence bits and fixed-width values start
// zeroed, so a row left null needs no writing, and a Set's checks of its
// column and row are tests that go the same way every time, the failures
// out of line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/TDataPacket.h"
#include "core/TDateTime.h"
#include "data/DataPacketFormat.h"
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

// Rows laid out column by column, in the packet's order (AppendRows): of
// each column, the values of its rows one after another.
struct TColumnRows {
    // Fixed kinds: each row's value, of the kind's width (a null row's is
    // not read); strings: the rows' texts end to end. Null: every row null.
    const void* Values = nullptr;
    // Strings: each row's text's bytes (a null row's 0).
    const std::uint32_t* Lengths = nullptr;
    // Each row's presence, 0 for null. Null: every row has its value.
    const std::uint8_t* Present = nullptr;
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
    // Asks room of the caller before the writer's buffers grow: roomFor gets
    // the bytes they will hold once grown (version 1: the whole packet's;
    // version 2: those not handed to the sink yet), and may throw to refuse
    // them, out of the call that grew, the buffers left as they were.
    using TRoomCheck = std::function<void(std::size_t heldBytes)>;
    void CheckRoomWith(TRoomCheck roomFor) { roomFor_ = std::move(roomFor); }
    // Version 2: a sink's failure comes out of AppendRow or Finish.
    void AppendRow() {
        if (groupRows_ == roomEnd_) [[unlikely]]
            MakeRoom();
        ++rows_;
        ++groupRows_;
    }

    // Each sets the value of the last appended row; setting it again replaces
    // it. They fail with EDataPacketError when there is no row, the column
    // does not exist or holds another kind, and SetString also for a text
    // that is not valid UTF-8 or has more characters than the column's Size
    // (unless the caller vouched for its texts).
    void SetString(std::size_t column, std::string_view value);
    void SetFloat(std::size_t column, double value) { SetFixed<TFieldKind::Float>(column, value); }
    void SetDateTime(std::size_t column, TDateTime value) {
        SetFixed<TFieldKind::DateTime>(column, value.UnixMilliseconds());
    }
    void SetInteger(std::size_t column, std::int64_t value) { SetFixed<TFieldKind::Integer>(column, value); }
    void SetBoolean(std::size_t column, bool value) {
        SetFixed<TFieldKind::Boolean>(column, static_cast<std::uint8_t>(value ? 1 : 0));
    }

    // Appends rows at once, each column's from columns (one per column, in
    // their order), as AppendRow and the Set calls would one by one: the
    // packet's bytes are the same. Fails as they would.
    void AppendRows(std::size_t rows, const std::vector<TColumnRows>& columns);

    // Version 2 with a sink: the bytes not handed over yet.
    TDataPacket Finish();

private:
    // Memory from malloc, so that a buffer grows by realloc (which moves the
    // pages of a big one rather than copying them) and starts zeroed by
    // calloc (which takes fresh pages as they are).
    struct TFree {
        void operator()(char* bytes) const { std::free(bytes); }
    };
    using TBytes = std::unique_ptr<char[], TFree>;

    // Each part as the packet carries it, so Finish copies nothing. The texts
    // go in chunks that never grow, so none is copied (a growing buffer of
    // many MB would be, again and again); a text never spans two chunks.
    struct TTextChunk {
        TBytes bytes;  // not cleared: only the first size are used
        std::size_t size = 0, capacity = 0;
    };
    // A column's values in the rows of the group being written (version 1:
    // of all rows), with room for capacity_ rows.
    struct TColumnData {
        TBytes present;  // the presence bitmap, zeroed: the bits of null rows are written by no one
        TBytes values;   // other kinds: the values, zeroed likewise; strings: each row's text's end offset
        // Strings: the rows up to the last value have their end offset, the
        // nulls after it are added by the next value or by Finish, so a row
        // costs nothing for the columns it leaves null.
        std::size_t endedRows = 0;
        std::vector<TTextChunk> texts;  // the last one's size: up to textCursor, set as it is sealed
        char* textCursor = nullptr;     // where the next text goes in the last chunk
        char* textEnd = nullptr;        // the last chunk's end
        std::size_t textBytes = 0;      // the texts' length
        std::size_t firstChunk = 0;     // the capacity the texts start with
    };
    // Pieces of the packet and the memory they point into.
    struct TPieces {
        std::vector<std::shared_ptr<const void>> owners;
        std::vector<std::string_view> views;
        std::size_t size = 0;
    };

    TColumnData& Slot(std::size_t column, TFieldKind kind) {
        if (column >= kinds_.size() || groupRows_ == 0 || kinds_[column] != kind) [[unlikely]]
            FailSlot(column, kind);
        return data_[column];
    }
    static void MarkPresent(TColumnData& d, std::size_t row) {
        d.present[row / 8] = static_cast<char>(d.present[row / 8] | (1u << (row % 8)));
    }
    template <TFieldKind Kind, class T>
    void SetFixed(std::size_t column, T value) {
        static_assert(sizeof value == DataPacketFormat::ValueWidth(Kind));
        TColumnData& d = Slot(column, Kind);
        const std::size_t row = groupRows_ - 1;
        std::memcpy(d.values.get() + row * sizeof value, &value, sizeof value);
        MarkPresent(d, row);
    }
    static void CopyText(char* to, std::string_view text);
    // AppendRows' part for a column: rows of its source from row (whose
    // text starts at textAt) into the group's rows from groupRows_ on.
    void CopyStrings(std::size_t column, const TColumnRows& from, std::size_t row, std::size_t rows,
                     std::size_t& textAt);
    void CopyFixed(std::size_t column, const TColumnRows& from, std::size_t row, std::size_t rows);
    // Before the fast path of SetString: ends the rows left null before the
    // row, or takes back the row's earlier text, and finds room for bytes.
    void PrepareText(TColumnData& d, std::size_t column, std::size_t row, std::size_t bytes);
    static void EndNullRows(TColumnData& d, std::size_t rows);
    void NewTextChunk(TColumnData& d, std::size_t column, std::size_t bytes);
    static void DropText(TColumnData& d, std::size_t row);
    static void SealText(TColumnData& d);
    static std::uint32_t TextEndOf(const TColumnData& d, std::size_t row);
    void CheckText(std::size_t column, std::string_view value) const;
    void CheckUnicodeText(std::size_t column, std::string_view value) const;
    [[noreturn]] void Fail(std::size_t column, const std::string& message) const;
    [[noreturn]] void FailSlot(std::size_t column, TFieldKind kind) const;
    // AppendRow's way when the group's buffers are full: the checks of the
    // packet's limits, the group handed over, the buffers grown.
    void MakeRoom();
    void Grow(std::size_t rows);
    // Before buffers take bytes more.
    void AskRoom(std::size_t bytes) const {
        if (roomFor_) roomFor_(heldBytes_ + bytes);
    }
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
    std::vector<TFieldKind> kinds_;  // of each column, for the Set calls' check
    std::vector<TColumnData> data_;
    std::vector<std::size_t> textHints_;  // of each column, the last group's text bytes
    TTextCheck textCheck_;
    std::uint16_t version_;
    TRowGroups groups_;  // version 2
    TPieces kept_;       // version 2 without a sink: the groups closed so far
    bool headOut_ = false;
    std::size_t rows_ = 0;       // in the packet
    std::size_t groupRows_ = 0;  // in data_: the group's (version 1: rows_)
    std::size_t capacity_ = 0;   // the rows data_'s buffers hold
    std::size_t roomEnd_ = 0;    // the group's rows AppendRow can reach without MakeRoom
    TRoomCheck roomFor_;
    std::size_t heldBytes_ = 0;   // by the buffers of data_ and kept_
    std::size_t groupBytes_ = 0;  // of those, by data_'s
};

// Inline even where the compiler would find it too long to: at each of a
// loop's calls, the call would cost more than the copy and the stores.
[[gnu::always_inline]] inline void TDataPacketWriter::SetString(std::size_t column, std::string_view value) {
    TColumnData& d = Slot(column, TFieldKind::String);
    if (textCheck_ == TTextCheck::Each) CheckText(column, value);
    const std::size_t row = groupRows_ - 1;
    if (d.endedRows != row || value.size() > static_cast<std::size_t>(d.textEnd - d.textCursor)) [[unlikely]]
        PrepareText(d, column, row, value.size());
    char* const at = d.textCursor;  // held, as the copy may alias anything
    CopyText(at, value);
    d.textCursor = at + value.size();
    d.textBytes += value.size();
    const auto end = static_cast<std::uint32_t>(d.textBytes);
    std::memcpy(d.values.get() + row * sizeof end, &end, sizeof end);
    d.endedRows = row + 1;
    MarkPresent(d, row);
}

// The texts of a list are mostly short: copied here with a few loads and
// stores (overlapping, for the lengths between powers of two), where a call
// to memcpy would cost more than the copy.
inline void TDataPacketWriter::CopyText(char* to, std::string_view text) {
    const char* from = text.data();
    const std::size_t n = text.size();
    auto copy = [&]<std::size_t Width>(std::size_t at) {
        char word[Width];
        std::memcpy(word, from + at, Width);
        std::memcpy(to + at, word, Width);
    };
    if (n > 32) {
        if (n > 64) [[unlikely]]
            return static_cast<void>(std::memcpy(to, from, n));
        copy.operator()<16>(0);
        copy.operator()<16>(16);
        copy.operator()<16>(n - 32);
        copy.operator()<16>(n - 16);
    } else if (n > 16) {
        copy.operator()<16>(0);
        copy.operator()<16>(n - 16);
    } else if (n >= 8) {
        copy.operator()<8>(0);
        copy.operator()<8>(n - 8);
    } else if (n >= 4) {
        copy.operator()<4>(0);
        copy.operator()<4>(n - 4);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}
