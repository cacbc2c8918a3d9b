/*
 * Checks a data packet from front to back and gives a table whose cells point into the packet's
 * own bytes. Read picks the path by version: one block of rows, or group after group. Both paths
 * read the head first, then the sections of each column through a cursor that a validator shares,
 * so the order of the reads is the order of the bytes. Any fault throws EDataPacketError, so a
 * caller gets a table checked to the end or none. The table keeps a copy of the packet, which
 * keeps the bytes under its pointers alive.
 */
#include "data/TDataPacketReader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>
#include <string>

#include "core/Utf8.h"
#include "data/DataPacketFormat.h"
#include "data/EDataPacketError.h"

namespace {

using namespace DataPacketFormat;

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Rows whose texts are validated together: a few kilobytes, kept in the cache.
constexpr std::size_t kRowsPerBlock = 64;

// Copied rather than read through a cast pointer, so neither alignment nor aliasing matters. No
// byte swap is needed: DataPacketFormat.h asserts a little-endian machine.
std::int64_t LoadInt64(const char* p) {
    std::int64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::uint32_t LoadUint32(const unsigned char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Walks the packet's bytes front to back; every read is bounds-checked and
// every failure names the offset and, once known, the column.
class TCursor {
public:
    // bytes start at byte base of the packet, a multiple of 8.
    explicit TCursor(std::string_view bytes, std::size_t base = 0) : bytes_(bytes), base_(base) {}

    // Counted from the packet's first byte even when the cursor covers a single group, so offsets
    // in messages can be looked up in the whole packet.
    std::size_t Offset() const { return base_ + offset_; }
    std::size_t Left() const { return bytes_.size() - offset_; }
    void SetColumn(std::string name) { column_ = std::move(name); }

    // at is an offset in the packet, as Offset and OffsetOf give it, not one within this cursor's
    // bytes.
    [[noreturn]] void Fail(const std::string& what, std::size_t at) const {
        std::string where = "Invalid data packet at byte " + std::to_string(at);
        if (!column_.empty()) where += ", column " + column_;
        throw EDataPacketError(where + ": " + what);
    }
    [[noreturn]] void Fail(const std::string& what) const { Fail(what, Offset()); }

    // The size is compared with what is left, not added to offset_, so a huge size cannot wrap
    // around. On failure the cursor has not moved, and the message names the byte where the item
    // starts.
    const char* Take(std::size_t size, const char* what) {
        if (size > Left())
            Fail(std::string("truncated: ") + what + " needs " + std::to_string(size) + " bytes, " +
                 std::to_string(Left()) + " left");
        const char* p = bytes_.data() + offset_;
        offset_ += size;
        return p;
    }

    template <class T>
    T Read(const char* what) {
        T value;
        std::memcpy(&value, Take(sizeof(T), what), sizeof(T));
        return value;
    }

    // At offset 21 this takes three bytes, up to 24, and each must be zero; at a multiple of 8 it
    // takes none. The padding is worked out from the cursor's own offset, which agrees with the
    // packet's only because base is a multiple of 8.
    void SkipPadding() {
        const std::size_t end = Padded(offset_);
        const char* p = Take(end - offset_, "padding");
        for (const char* q = p; q < bytes_.data() + end; ++q)
            if (*q != 0) Fail("padding byte is not zero", OffsetOf(q));
    }

    std::size_t OffsetOf(const void* p) const {
        return base_ + static_cast<std::size_t>(static_cast<const char*>(p) - bytes_.data());
    }

private:
    std::string_view bytes_;
    std::size_t base_;
    std::size_t offset_ = 0;
    std::string column_;
};

// The packet's bytes as contiguous views, in place where a view lies within
// one of its pieces, else in the packet's joined bytes (which the packet
// keeps once joined). A version 2 packet as a client receives it has each
// group within one piece.
class TPacketView {
public:
    // Holds a reference, so the packet must outlive the view.
    explicit TPacketView(const TDataPacket& packet) : packet_(packet) {}

    std::size_t Size() const { return packet_.Size(); }

    // Bytes [offset, offset + length), clipped to the packet's end.
    std::string_view View(std::size_t offset, std::size_t length) {
        // offset is clipped first, so that Size() - offset cannot go below zero.
        offset = std::min(offset, Size());
        length = std::min(length, Size() - offset);
        const std::vector<std::string_view>& pieces = packet_.Pieces();
        // piece_ and pieceStart_ stay where the last call left them, so a front-to-back read
        // passes over each piece once. An earlier offset starts again from the first piece.
        if (offset < pieceStart_) piece_ = 0, pieceStart_ = 0;
        while (piece_ < pieces.size() && pieceStart_ + pieces[piece_].size() <= offset)
            pieceStart_ += pieces[piece_++].size();
        // With pieces of 100 and 50 bytes, View(100, 50) is the whole second piece in place, while
        // View(90, 20) crosses the border and comes from the joined bytes.
        if (piece_ < pieces.size() && offset + length <= pieceStart_ + pieces[piece_].size())
            return pieces[piece_].substr(offset - pieceStart_, length);
        return packet_.Bytes().substr(offset, length);
    }

    // Never fails: a packet that ends early gives zeros, and the cursor that reads the same bytes
    // later reports the truncation.
    template <class T>
    T Load(std::size_t offset) {
        T value{};  // zero where the packet ends first
        const std::string_view bytes = View(offset, sizeof(T));
        if (!bytes.empty()) std::memcpy(&value, bytes.data(), bytes.size());
        return value;
    }

private:
    const TDataPacket& packet_;
    std::size_t piece_ = 0, pieceStart_ = 0;
};

// The two limits are the first and the last moment that TDateTime::Encode accepts.
TDateTime MinDateTime() {
    static const TDateTime min = TDateTime::EncodeDate(1, 1, 1);
    return min;
}

TDateTime MaxDateTime() {
    static const TDateTime max = TDateTime::Encode({9999, 12, 31, 23, 59, 59, 999});
    return max;
}

// Checks one column over the rows of one group. ReadPresence must come first, because both other
// readers consult the bitmap; then exactly one of ReadStrings and ReadFixed follows, as the
// sections lie in that order.
class TPacketValidator {
public:
    TPacketValidator(TCursor& cursor, std::size_t rows) : in_(cursor), rows_(rows) {}

    const unsigned char* ReadPresence() {
        const std::size_t size = BitmapBytes(rows_);
        present_ = reinterpret_cast<const unsigned char*>(in_.Take(size, "presence bitmap"));
        // With 10 rows the bitmap has two bytes, and bits 2 to 7 of the second must be zero. With
        // no rows there is no byte to look at, and the first test keeps present_[size - 1] from
        // being read.
        if (rows_ % 8 != 0 && (present_[size - 1] >> (rows_ % 8)) != 0)
            in_.Fail("presence bit set after the last row", in_.OffsetOf(present_ + size - 1));
        in_.SkipPadding();
        return present_;
    }

    // Reads offsets and texts; returns the offsets and sets texts.
    const unsigned char* ReadStrings(std::size_t size, const char*& texts) {
        // One offset more than rows: row r's text runs from offset r up to offset r + 1. The rows
        // "ab", null and "c" have the offsets 0, 2, 2, 3.
        const auto* offsets =
            reinterpret_cast<const unsigned char*>(in_.Take((rows_ + 1) * sizeof(std::uint32_t), "string offsets"));
        in_.SkipPadding();
        const std::uint32_t start = LoadUint32(offsets);
        if (start != 0) in_.Fail("first string offset is " + std::to_string(start) + ", not 0", in_.OffsetOf(offsets));
        // The last offset doubles as the length of all the texts. Take makes sure they are there
        // before any row's offset is used to reach into them.
        const std::uint32_t length = LoadUint32(offsets + rows_ * sizeof(std::uint32_t));
        const std::size_t textsAt = in_.Offset();
        texts = in_.Take(length, "string bytes");
        // Rows go in blocks: the block's texts are validated as one text while
        // they are in the cache, then its rows. In a valid packet no character
        // crosses a row's start, so a block is valid UTF-8 on its own.
        std::uint32_t begin = 0;
        for (std::size_t first = 0; first < rows_; first += kRowsPerBlock) {
            const std::size_t last = std::min(rows_, first + kRowsPerBlock);  // one past the block
            const std::uint32_t blockBegin = begin;
            for (std::size_t r = first; r < last; ++r) {
                const std::uint32_t end = Offset(offsets, r + 1);
                // This must hold for the whole block before its texts are touched: it keeps begin
                // from falling and within length, so the view below cannot leave the texts.
                if (end < begin || end > length)
                    in_.Fail("offset of row " + std::to_string(r + 1) + " is " + std::to_string(end) +
                                 (end < begin ? ", before the previous one" : ", past the texts' end"),
                             in_.OffsetOf(offsets + (r + 1) * sizeof(std::uint32_t)));
                begin = end;
            }
            const std::string_view block(texts + blockBegin, begin - blockBegin);
            if (auto bad = Utf8::FirstInvalidOffset(block))
                in_.Fail("text is not valid UTF-8", textsAt + blockBegin + *bad);
            std::uint32_t rowBegin = blockBegin;
            for (std::size_t r = first; r < last; ++r) {
                const std::uint32_t end = Offset(offsets, r + 1);
                // An empty text needs no check. Null and present rows may both be empty; only the
                // presence bit tells them apart.
                if (end != rowBegin) CheckText(r, texts, rowBegin, end, size, textsAt);
                rowBegin = end;
            }
        }
        in_.SkipPadding();
        return offsets;
    }

    const char* ReadFixed(TFieldKind kind) {
        const std::size_t width = ValueWidth(kind);
        const char* values = in_.Take(rows_ * width, "values");
        for (std::size_t r = 0; r < rows_; ++r) {
            const char* v = values + r * width;
            if (!Present(r)) {
                // Tested byte by byte, so a null float row holding -0.0 is refused too, for its
                // sign bit.
                for (std::size_t i = 0; i < width; ++i)
                    if (v[i] != 0) Fail(r, "a null row holds a value", v);
            } else if (kind == TFieldKind::Boolean) {
                // Present integers and floats get no check here: every bit pattern passes, NaN
                // included.
                if (static_cast<unsigned char>(*v) > 1) Fail(r, "boolean is neither 0 nor 1", v);
            } else if (kind == TFieldKind::DateTime) {
                const TDateTime t = TDateTime::FromUnixMilliseconds(LoadInt64(v));
                if (t < MinDateTime() || t > MaxDateTime()) Fail(r, "date-time out of range", v);
            }
        }
        in_.SkipPadding();
        return values;
    }

private:
    bool Present(std::size_t row) const { return (present_[row / 8] >> (row % 8)) & 1u; }

    // Rows are counted from 0 within the group being read, not within the packet; the byte offset
    // is what places the fault.
    [[noreturn]] void Fail(std::size_t row, const std::string& what, const void* at) const {
        in_.Fail("row " + std::to_string(row) + ": " + what, in_.OffsetOf(at));
    }

    static std::uint32_t Offset(const unsigned char* offsets, std::size_t index) {
        return LoadUint32(offsets + index * sizeof(std::uint32_t));
    }

    // The block holding the row is valid UTF-8, so a row that starts on a
    // character's first byte also ends on a character boundary.
    void CheckText(std::size_t row, const char* texts, std::uint32_t begin, std::uint32_t end, std::size_t size,
                   std::size_t textsAt) const {
        if (!Present(row)) in_.Fail("row " + std::to_string(row) + ": a null row holds text", textsAt + begin);
        // The block check sees only the joined texts: a two-byte "ç" split over two rows passes
        // it, and is caught here at the second row, which starts with the continuation byte.
        if (IsContinuationByte(texts[begin]))
            in_.Fail("row " + std::to_string(row) + ": text starts inside a character", textsAt + begin);
        // Bytes never number fewer than characters: count only the long ones.
        const std::size_t bytes = end - begin;
        // A size of 0 sets no limit. With size 5, "ação" has 6 bytes, so its characters are
        // counted, and 4 passes.
        if (size != 0 && bytes > size) {
            const std::size_t chars = Utf8::Length(std::string_view(texts + begin, bytes));
            if (chars > size)
                in_.Fail("row " + std::to_string(row) + ": text of " + std::to_string(chars) +
                             " characters is longer than the column's size " + std::to_string(size),
                         textsAt + begin);
        }
    }

    TCursor& in_;
    std::size_t rows_;
    const unsigned char* present_ = nullptr;
};

// The header and the column descriptors, up to the padding after them,
// into out; returns the header's count (version 1: of rows,
// version 2: of rows per group).
std::uint32_t ReadHead(TCursor& in, std::vector<TPacketColumn>& out, std::uint16_t version) {
    // The fixed offsets given to Fail below are the header's layout: magic at 0, version at 4,
    // reserved at 6, columns at 8, count at 12.
    if (std::memcmp(in.Take(sizeof Magic, "magic"), Magic, sizeof Magic) != 0)
        in.Fail("not a data packet (bad magic)", 0);
    const auto found = in.Read<std::uint16_t>("version");
    if (found != version) in.Fail("unsupported version " + std::to_string(found), 4);
    if (in.Read<std::uint16_t>("reserved field") != 0) in.Fail("reserved field is not zero", 6);
    const auto columns = in.Read<std::uint32_t>("column count");
    const auto count = in.Read<std::uint32_t>(version == WholeVersion ? "row count" : "rows per group");
    // The largest 32-bit number is itself refused; ReadGrouped holds the sum of its groups to the
    // same limit.
    if (count >= std::numeric_limits<std::uint32_t>::max())
        in.Fail(std::string(version == WholeVersion ? "row count" : "rows per group") + " is past the limit", 12);
    // Without columns no section would back the row count, so any number would pass unchecked.
    if (version == WholeVersion && columns == 0 && count != 0)
        in.Fail(std::to_string(count) + " rows without columns", 12);
    if (version == GroupedVersion && count == 0) in.Fail("rows per group is 0", 12);
    // A descriptor takes at least 9 bytes, 8 fixed and one of name, so 90 bytes left allow at most
    // 10 columns. This comes before the resize, so that a small packet claiming billions of
    // columns fails before memory is reserved for them.
    if (columns > in.Left() / (DescriptorSize + 1))
        in.Fail("truncated: " + std::to_string(columns) + " column descriptors do not fit in the " +
                    std::to_string(in.Left()) + " bytes left",
                8);

    out.resize(columns);
    // The views point into the packet's bytes, so the set copies no names. Names are compared byte
    // by byte: "Nome" and "NOME" are two columns.
    std::set<std::string_view> names;
    for (std::uint32_t c = 0; c < columns; ++c) {
        // The descriptor's start, for the messages: kind at +0, flags at +1, name length at +2,
        // size at +4, name at +8.
        const std::size_t at = in.Offset();
        const auto kind = in.Read<std::uint8_t>("column kind");
        const auto flags = in.Read<std::uint8_t>("column flags");
        const auto nameLength = in.Read<std::uint16_t>("column name length");
        const auto size = in.Read<std::uint32_t>("column size");
        if (nameLength == 0 || nameLength > MaxNameBytes)
            in.Fail("column " + std::to_string(c) + ": name length " + std::to_string(nameLength), at + 2);
        const std::string_view name(in.Take(nameLength, "column name"), nameLength);
        if (!Utf8::IsValid(name)) in.Fail("column " + std::to_string(c) + ": name is not valid UTF-8", at + 8);
        // Set only once the name is known to be valid UTF-8; until then the messages give the
        // column's number instead.
        in.SetColumn(std::string(name));
        // Accepts the span from String to Boolean by value, so a kind numbered outside it is
        // refused here until these bounds change.
        if (kind < static_cast<std::uint8_t>(TFieldKind::String) ||
            kind > static_cast<std::uint8_t>(TFieldKind::Boolean))
            in.Fail("unknown kind " + std::to_string(kind), at);
        const auto fieldKind = static_cast<TFieldKind>(kind);
        if ((flags & ~FixedCharFlag) != 0 || (fieldKind != TFieldKind::String && flags != 0))
            in.Fail("unknown flags " + std::to_string(flags), at + 1);
        if (fieldKind != TFieldKind::String && size != 0) in.Fail("a size on a column that is not a string", at + 4);
        // The size is kept as an int, so a larger one would turn negative in the cast below.
        if (size > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) in.Fail("size out of range", at + 4);
        if (!names.insert(name).second) in.Fail("the name is used by an earlier column", at + 8);
        out[c] = {std::string(name), fieldKind, static_cast<int>(size), (flags & FixedCharFlag) != 0};
    }
    // Cleared so that a fault in the padding is not blamed on the last column.
    in.SetColumn({});
    in.SkipPadding();
    return count;
}

// The sections of every column over rows rows, at the cursor, as one group
// more of cells.
void ReadSections(TCursor& in, const std::vector<TPacketColumn>& columns, std::vector<TPacketTable::TCells>& out,
                  std::size_t rows) {
    // Each call appends one entry per column, so with 3 columns the cells of column 1 in group 2
    // are at index 2 * 3 + 1 = 7.
    for (const TPacketColumn& column : columns) {
        in.SetColumn(column.Name);
        TPacketValidator values(in, rows);
        // The reference holds only until the next emplace_back, which may move the vector's
        // entries.
        TPacketTable::TCells& cells = out.emplace_back();
        cells.Present = values.ReadPresence();
        if (column.Kind == TFieldKind::String)
            cells.Offsets = values.ReadStrings(static_cast<std::size_t>(column.Size), cells.Values);
        else
            cells.Values = values.ReadFixed(column.Kind);
    }
    in.SetColumn({});
}

// Where the head ends (the padding after the descriptors), or the packet's
// end when it ends first: the head's reader then says where it is cut.
std::size_t HeadEnd(TPacketView& bytes) {
    const std::size_t size = bytes.Size();
    const auto columns = bytes.Load<std::uint32_t>(8);
    // The size test comes first so that the subtraction cannot wrap. The column test is ReadHead's
    // own, and keeps the loop from running on a count that the packet cannot hold.
    if (size < HeaderSize || columns > (size - HeaderSize) / (DescriptorSize + 1)) return size;
    std::size_t at = HeaderSize;
    // Only the name lengths are needed to step over the descriptors: one column with a 5-byte name
    // ends at 16 + 8 + 5 = 29, padded to 32. Nothing is validated here; ReadHead does that on the
    // bytes this bounds.
    for (std::uint32_t c = 0; c < columns && at + DescriptorSize <= size; ++c)
        at += DescriptorSize + bytes.Load<std::uint16_t>(at + 2);
    return std::min(Padded(at), size);
}

}  // namespace

TPacketTable TDataPacketReader::Read(const TDataPacket& packet) {
    TPacketView bytes(packet);
    // Any version but 2 takes the whole path, where ReadHead accepts only 1 and names the one it
    // found.
    return bytes.Load<std::uint16_t>(4) == GroupedVersion ? ReadGrouped(packet) : ReadWhole(packet);
}

TPacketTable TDataPacketReader::ReadWhole(const TDataPacket& packet) {
    TPacketTable table;
    // One cursor runs over the entire packet, so a packet held in several pieces is joined here.
    TCursor in(packet.Bytes());
    const std::uint32_t rows = ReadHead(in, table.columns_, WholeVersion);
    ReadSections(in, table.columns_, table.cells_, rows);
    if (in.Left() != 0) in.Fail(std::to_string(in.Left()) + " bytes of trailing garbage");
    // The copy shares the bytes, so the pointers already in cells_ stay valid for as long as the
    // table holds it.
    table.packet_ = packet;
    table.rows_ = rows;
    // At least 1 even for a packet of no rows; in version 2 ReadHead refuses 0 in the same way.
    table.rowsPerGroup_ = std::max<std::size_t>(rows, 1);
    return table;
}

// Group by group, each within its length: a group that is cut, a group of
// more rows than the header's, a group of fewer rows that is not the last,
// an end whose row count is not the groups' are refused like any other
// fault.
TPacketTable TDataPacketReader::ReadGrouped(const TDataPacket& packet) {
    TPacketTable table;
    TPacketView bytes(packet);
    // Only the head is viewed here, so that it can be read in place without joining the groups
    // behind it.
    TCursor head(bytes.View(0, HeadEnd(bytes)));
    const std::size_t rowsPerGroup = ReadHead(head, table.columns_, GroupedVersion);
    // lastGroupRows starts at the full count so that the first group passes the test for a short
    // group before it.
    std::size_t at = head.Offset(), rows = 0, lastGroupRows = rowsPerGroup;
    for (;;) {
        // A new cursor for each group head, based at its place in the packet so that its offsets
        // are the packet's.
        TCursor group(bytes.View(at, GroupHeadSize), at);
        const auto groupRows = group.Read<std::uint32_t>("group row count");
        const auto length = group.Read<std::uint32_t>(groupRows == 0 ? "row count" : "group length");
        // A row count of 0 marks the end, and the second number is then the packet's total of rows
        // instead of a length.
        if (groupRows == 0) {
            if (length != rows)
                group.Fail("the packet ends with a row count of " + std::to_string(length) + ", but its groups hold " +
                               std::to_string(rows),
                           at + 4);
            at += GroupHeadSize;
            break;
        }
        if (table.columns_.empty()) group.Fail(std::to_string(groupRows) + " rows without columns", at);
        // With 1000 rows per group, groups of 1000, 1000 and 300 are fine, but nothing may follow
        // the 300. So every group but the last is full, and row r lies in group r / 1000.
        if (lastGroupRows < rowsPerGroup)
            group.Fail("a group after one of " + std::to_string(lastGroupRows) + " rows, fewer than the " +
                           std::to_string(rowsPerGroup) + " of each group but the last",
                       at);
        if (groupRows > rowsPerGroup)
            group.Fail("a group of " + std::to_string(groupRows) + " rows, more than the " +
                           std::to_string(rowsPerGroup) + " of each group",
                       at);
        if (rows + groupRows >= std::numeric_limits<std::uint32_t>::max())
            group.Fail("row count is past the limit", at);
        // The view is clipped at the packet's end, so a length that reaches past it gives a
        // shorter view, not a read beyond the bytes.
        TCursor sections(bytes.View(at + GroupHeadSize, length), at + GroupHeadSize);
        ReadSections(sections, table.columns_, table.cells_, groupRows);
        if (sections.Left() != 0)
            sections.Fail("the group's sections end " + std::to_string(sections.Left()) +
                          " bytes before its length says");
        // The sections have used up their view by now, so the two differ only when the view was
        // clipped: a cut group whose sections happen to fill exactly what was left.
        if (sections.Offset() - at - GroupHeadSize != length)
            group.Fail("truncated: the group of " + std::to_string(length) + " bytes is cut", at + 4);
        // at stays a multiple of 8, as the cursors' base must be: the head ends padded, a group
        // head is 8 bytes, and each section ends with its padding.
        at += GroupHeadSize + length;
        rows += groupRows;
        lastGroupRows = groupRows;
    }
    // The end mark must be the packet's last 8 bytes. The empty cursor only serves to report the
    // offset.
    if (at != bytes.Size())
        TCursor(bytes.View(at, 0), at).Fail(std::to_string(bytes.Size() - at) + " bytes of trailing garbage");
    table.packet_ = packet;
    table.rows_ = rows;
    table.rowsPerGroup_ = rowsPerGroup;
    return table;
}
