#include "data/TDataPacketWriter.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <set>
#include <type_traits>
#include <utility>

#include "core/Utf8.h"
#include "data/DataPacketFormat.h"
#include "data/EDataPacketError.h"

namespace {

using namespace DataPacketFormat;

bool IsKnownKind(TFieldKind kind) { return kind >= TFieldKind::String && kind <= TFieldKind::Boolean; }

void CheckColumn(const TPacketColumn& c, std::size_t index) {
    const std::string where = "Data packet column " + std::to_string(index) + " '" + c.Name + "': ";
    if (c.Name.empty()) throw EDataPacketError(where + "the name is empty");
    // Head writes the name's length in 16 bits, so MaxNameBytes must not exceed 65535.
    if (c.Name.size() > MaxNameBytes)
        throw EDataPacketError(where + "the name is longer than " + std::to_string(MaxNameBytes) + " bytes");
    if (!Utf8::IsValid(c.Name)) throw EDataPacketError(where + "the name is not valid UTF-8");
    if (!IsKnownKind(c.Kind))
        throw EDataPacketError(where + "unknown kind " + std::to_string(static_cast<int>(c.Kind)));
    if (c.Size < 0) throw EDataPacketError(where + "negative Size " + std::to_string(c.Size));
    if (c.Kind != TFieldKind::String && (c.Size != 0 || c.FixedChar))
        throw EDataPacketError(where + "Size and FixedChar apply to string columns only");
}

// Appends values as raw bytes in the machine's own byte order. The argument's type decides how
// many bytes are written, so the casts at the calls are part of the format.
class TByteSink {
public:
    template <class T>
        requires std::is_arithmetic_v<T>
    void Put(T value) {
        char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        out_.append(raw, sizeof(T));
    }
    void Put(std::string_view bytes) { out_.append(bytes); }
    void Pad() { out_.resize(Padded(out_.size()), '\0'); }
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
};

// Offsets are 32-bit and the last one is the row count plus one.
constexpr std::size_t MaxRows = std::numeric_limits<std::uint32_t>::max() - 1;
// Version 1 without Reserve: the rows the buffers start with, doubled as
// they fill.
constexpr std::size_t MinRowsReserved = 64;
constexpr std::size_t TextChunkBytes = 1 << 20;
constexpr std::size_t MinTextChunkBytes = 4 << 10;
// Groups of more rows grow as their rows come.
constexpr std::size_t MaxRowsReservedPerGroup = 8192;

// What a row takes in a column's values buffer: a string's end offset, or
// the value.
std::size_t RowValueBytes(TFieldKind kind) {
    return kind == TFieldKind::String ? sizeof(std::uint32_t) : ValueWidth(kind);
}

// Most texts are ASCII, valid by that alone; a word at a time keeps that
// test cheaper than the call that checks any text.
bool IsAscii(std::string_view text) {
    // The bits of all bytes are gathered and tested once: a byte above 0x7F leaves a top bit set.
    // An 11-byte text is read as one word and three single bytes, which land in the lowest byte of
    // bits, under the same mask.
    std::uint64_t bits = 0;
    std::size_t i = 0;
    for (; i + sizeof bits <= text.size(); i += sizeof bits) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        bits |= word;
    }
    for (; i < text.size(); ++i) bits |= static_cast<unsigned char>(text[i]);
    return (bits & 0x8080808080808080ull) == 0;
}

}  // namespace

TDataPacketWriter::TDataPacketWriter(std::vector<TPacketColumn> columns, TTextCheck textCheck)
    : columns_(std::move(columns)), data_(columns_.size()), textCheck_(textCheck), version_(WholeVersion) {
    if (columns_.size() > std::numeric_limits<std::uint32_t>::max())
        throw EDataPacketError("Data packet: too many columns");
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        CheckColumn(columns_[i], i);
        kinds_.push_back(columns_[i].Kind);
        if (!names.insert(columns_[i].Name).second)
            throw EDataPacketError("Data packet column " + std::to_string(i) + " '" + columns_[i].Name +
                                   "': the name is used by an earlier column");
    }
    StartGroup();
}

TDataPacketWriter::TDataPacketWriter(std::vector<TPacketColumn> columns, TTextCheck textCheck, TRowGroups groups)
    : TDataPacketWriter(std::move(columns), textCheck) {
    if (groups.RowsPerGroup == 0 || groups.RowsPerGroup >= std::numeric_limits<std::uint32_t>::max())
        throw EDataPacketError("Data packet: " + std::to_string(groups.RowsPerGroup) + " rows per group");
    version_ = GroupedVersion;
    groups_ = std::move(groups);
    StartGroup();
}

// A packet without columns gets no room, so that AppendRow refuses its rows.
void TDataPacketWriter::Reserve(std::size_t rows) {
    if (data_.empty()) return;
    rows = std::min(rows, version_ == GroupedVersion ? groups_.RowsPerGroup : MaxRows);
    if (rows > capacity_) Grow(rows);
    roomEnd_ = groupRows_ + std::min(capacity_ - groupRows_, MaxRows - rows_);
}

// calloc for a buffer to be zeroed that had nothing (fresh pages come
// zeroed), realloc and the new part zeroed for one that grows. A failure leaves every
// buffer with at least its old room, so a later Grow starts from there.
void TDataPacketWriter::Grow(std::size_t rows) {
    std::size_t more = 0;
    for (std::size_t c = 0; c < data_.size(); ++c)
        more += BitmapBytes(rows) - BitmapBytes(capacity_) + (rows - capacity_) * RowValueBytes(kinds_[c]);
    AskRoom(more);
    auto grow = [this](TBytes& buffer, std::size_t from, std::size_t to, bool zeroed) {
        if (to == from) return;
        char* bytes = static_cast<char*>(buffer   ? std::realloc(buffer.get(), to)
                                         : zeroed ? std::calloc(to, 1)
                                                  : std::malloc(to));
        if (bytes == nullptr) throw std::bad_alloc();
        static_cast<void>(buffer.release());  // realloc took it
        buffer.reset(bytes);
        if (zeroed) std::memset(bytes + from, 0, to - from);
        heldBytes_ += to - from;
        groupBytes_ += to - from;
    };
    for (std::size_t c = 0; c < data_.size(); ++c) {
        grow(data_[c].present, BitmapBytes(capacity_), BitmapBytes(rows), true);
        const std::size_t width = RowValueBytes(kinds_[c]);
        grow(data_[c].values, capacity_ * width, rows * width, kinds_[c] != TFieldKind::String);
    }
    capacity_ = rows;
}

// A group's texts start in a chunk a little larger than the last group's
// texts in the column, so that a group of a steady list takes one chunk per
// column.
void TDataPacketWriter::StartGroup() {
    textHints_.resize(columns_.size());
    data_ = std::vector<TColumnData>(columns_.size());
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        data_[c].firstChunk = version_ == WholeVersion
                                  ? TextChunkBytes
                                  : std::clamp(textHints_[c] + textHints_[c] / 8, MinTextChunkBytes, TextChunkBytes);
    }
    groupRows_ = 0;
    capacity_ = 0;
    roomEnd_ = 0;
    if (version_ == GroupedVersion) Reserve(std::min(groups_.RowsPerGroup, MaxRowsReservedPerGroup));
}

void TDataPacketWriter::MakeRoom() {
    if (columns_.empty()) throw EDataPacketError("Data packet: a row appended to a packet without columns");
    if (rows_ >= MaxRows) throw EDataPacketError("Data packet: too many rows");
    if (version_ == GroupedVersion && groupRows_ == groups_.RowsPerGroup) HandOverGroup();
    if (groupRows_ == capacity_) Reserve(std::max(2 * capacity_, MinRowsReserved));
}

// A group at a time: the rows that fit in the group's room, column by
// column, then the group closed (as the next AppendRow would) if more come.
void TDataPacketWriter::AppendRows(std::size_t rows, const std::vector<TColumnRows>& columns) {
    if (columns.size() != columns_.size())
        throw EDataPacketError("Data packet: rows given for " + std::to_string(columns.size()) + " columns of " +
                               std::to_string(columns_.size()));
    if (version_ == WholeVersion && rows > 0) Reserve(groupRows_ + rows);
    std::vector<std::size_t> textAt(columns.size());
    for (std::size_t done = 0; done < rows;) {
        if (groupRows_ == roomEnd_) MakeRoom();
        const std::size_t n = std::min(rows - done, roomEnd_ - groupRows_);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (kinds_[c] == TFieldKind::String)
                CopyStrings(c, columns[c], done, n, textAt[c]);
            else
                CopyFixed(c, columns[c], done, n);
        }
        groupRows_ += n;
        rows_ += n;
        done += n;
    }
}

void TDataPacketWriter::CopyStrings(std::size_t column, const TColumnRows& from, std::size_t row, std::size_t rows,
                                    std::size_t& textAt) {
    if (from.Values == nullptr) return;  // null rows: ended by the next text or by the group's close
    TColumnData& d = data_[column];
    const char* texts = static_cast<const char*>(from.Values) + textAt;
    const std::uint32_t* lengths = from.Lengths + row;
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < rows; ++i) {
        if (textCheck_ == TTextCheck::Each) CheckText(column, std::string_view(texts + bytes, lengths[i]));
        bytes += lengths[i];
    }
    EndNullRows(d, groupRows_);
    if (bytes > static_cast<std::size_t>(d.textEnd - d.textCursor)) NewTextChunk(d, column, bytes);
    if (bytes > 0) std::memcpy(d.textCursor, texts, bytes);
    std::size_t end = d.textBytes;
    for (std::size_t i = 0; i < rows; ++i) {
        end += lengths[i];
        const auto end32 = static_cast<std::uint32_t>(end);
        std::memcpy(d.values.get() + (groupRows_ + i) * sizeof end32, &end32, sizeof end32);
        if (from.Present == nullptr || from.Present[row + i]) MarkPresent(d, groupRows_ + i);
    }
    d.textCursor += bytes;
    d.textBytes += bytes;
    d.endedRows = groupRows_ + rows;
    textAt += bytes;
}

void TDataPacketWriter::CopyFixed(std::size_t column, const TColumnRows& from, std::size_t row, std::size_t rows) {
    if (from.Values == nullptr) return;  // null rows: zeroed already
    TColumnData& d = data_[column];
    const std::size_t width = ValueWidth(kinds_[column]);
    const char* values = static_cast<const char*>(from.Values) + row * width;
    char* to = d.values.get() + groupRows_ * width;
    if (from.Present == nullptr) {
        std::memcpy(to, values, rows * width);
        for (std::size_t i = 0; i < rows; ++i) MarkPresent(d, groupRows_ + i);
        return;
    }
    for (std::size_t i = 0; i < rows; ++i) {
        if (!from.Present[row + i]) continue;
        std::memcpy(to + i * width, values + i * width, width);
        MarkPresent(d, groupRows_ + i);
    }
}

[[gnu::cold]] void TDataPacketWriter::Fail(std::size_t column, const std::string& message) const {
    std::string where = "Data packet";
    if (column < columns_.size()) where += " column " + columns_[column].Name;
    if (rows_ > 0) where += " row " + std::to_string(rows_ - 1);
    throw EDataPacketError(where + ": " + message);
}

// Repeats the tests of Slot in the same order to find which one failed; after the first two, only
// the kind is left.
[[gnu::cold]] void TDataPacketWriter::FailSlot(std::size_t column, TFieldKind kind) const {
    if (column >= columns_.size())
        Fail(column,
             "no column " + std::to_string(column) + " (the packet has " + std::to_string(columns_.size()) + ")");
    if (rows_ == 0) Fail(column, "a value set before the first AppendRow");
    Fail(column, std::string("a ") + FieldKindName(kind) + " value set in a " + FieldKindName(columns_[column].Kind) +
                     " column");
}

[[gnu::cold]] void TDataPacketWriter::CheckUnicodeText(std::size_t column, std::string_view value) const {
    if (auto bad = Utf8::FirstInvalidOffset(value))
        Fail(column, "text is not valid UTF-8 at byte " + std::to_string(*bad));
    const auto size = static_cast<std::size_t>(columns_[column].Size);
    // A text never has more characters than bytes, so they are counted only when the bytes exceed
    // Size. With Size 5, "naïve" has 6 bytes but 5 characters and passes. Size 0 means no limit.
    if (size != 0 && value.size() > size && Utf8::Length(value) > size)
        Fail(column, "text of " + std::to_string(Utf8::Length(value)) +
                         " characters is longer than the column's Size " + std::to_string(size));
}

void TDataPacketWriter::CheckText(std::size_t column, std::string_view value) const {
    if (!IsAscii(value)) [[unlikely]]
        return CheckUnicodeText(column, value);
    const auto size = static_cast<std::size_t>(columns_[column].Size);
    if (size != 0 && value.size() > size) [[unlikely]]
        Fail(column, "text of " + std::to_string(value.size()) + " characters is longer than the column's Size " +
                         std::to_string(size));
}

std::uint32_t TDataPacketWriter::TextEndOf(const TColumnData& d, std::size_t row) {
    std::uint32_t end;
    std::memcpy(&end, d.values.get() + row * sizeof end, sizeof end);
    return end;
}

void TDataPacketWriter::PrepareText(TColumnData& d, std::size_t column, std::size_t row, std::size_t bytes) {
    if (d.endedRows > row) DropText(d, row);  // set again
    EndNullRows(d, row);
    if (bytes > static_cast<std::size_t>(d.textEnd - d.textCursor)) NewTextChunk(d, column, bytes);
}

// The rows before rows that have no end yet are null: empty texts.
void TDataPacketWriter::EndNullRows(TColumnData& d, std::size_t rows) {
    const auto end = static_cast<std::uint32_t>(d.textBytes);
    for (std::size_t row = d.endedRows; row < rows; ++row)
        std::memcpy(d.values.get() + row * sizeof end, &end, sizeof end);
    d.endedRows = std::max(d.endedRows, rows);
}

// The row's earlier text is all in the last chunk: no text was added since.
void TDataPacketWriter::DropText(TColumnData& d, std::size_t row) {
    const std::size_t start = row == 0 ? 0 : TextEndOf(d, row - 1);
    d.textCursor -= d.textBytes - start;
    d.textBytes = start;
    d.endedRows = row;
}

// A chunk never reaches past 4 GiB of the column's texts, so that SetString
// needs no check of its own for the 32-bit offsets.
void TDataPacketWriter::NewTextChunk(TColumnData& d, std::size_t column, std::size_t bytes) {
    const std::size_t limit = std::numeric_limits<std::uint32_t>::max() - d.textBytes;
    if (bytes > limit) Fail(column, "the column's texts exceed 4 GiB");
    const std::size_t grown = d.texts.empty() ? d.firstChunk : std::min(2 * d.texts.back().capacity, TextChunkBytes);
    const std::size_t capacity = std::min(std::max(grown, bytes), limit);
    AskRoom(capacity);
    TBytes bytesOfChunk(static_cast<char*>(std::malloc(capacity)));
    if (!bytesOfChunk) throw std::bad_alloc();
    heldBytes_ += capacity;
    groupBytes_ += capacity;
    SealText(d);
    d.texts.push_back({std::move(bytesOfChunk), 0, capacity});
    d.textCursor = d.texts.back().bytes.get();
    d.textEnd = d.textCursor + capacity;
}

// The last chunk's size, from where the next text would go.
void TDataPacketWriter::SealText(TColumnData& d) {
    if (!d.texts.empty()) d.texts.back().size = static_cast<std::size_t>(d.textCursor - d.texts.back().bytes.get());
}

// Version 1 gives the row count here; version 2 the rows of a group, the
// count coming at the end.
std::string TDataPacketWriter::Head() const {
    TByteSink out;
    out.Put(std::string_view(Magic, sizeof Magic));
    out.Put(version_);
    out.Put(std::uint16_t{0});
    out.Put(static_cast<std::uint32_t>(columns_.size()));
    out.Put(static_cast<std::uint32_t>(version_ == WholeVersion ? rows_ : groups_.RowsPerGroup));
    for (const TPacketColumn& c : columns_) {
        out.Put(static_cast<std::uint8_t>(c.Kind));
        out.Put(static_cast<std::uint8_t>(c.FixedChar ? FixedCharFlag : 0));
        out.Put(static_cast<std::uint16_t>(c.Name.size()));
        out.Put(static_cast<std::uint32_t>(c.Size));
        out.Put(c.Name);
    }
    out.Pad();
    return out.Take();
}

// Of the sections of the group in data_.
std::size_t TDataPacketWriter::SectionBytes() const {
    std::size_t bytes = 0;
    for (std::size_t c = 0; c < data_.size(); ++c) {
        bytes += Padded(BitmapBytes(groupRows_));
        if (kinds_[c] == TFieldKind::String)
            bytes += Padded((groupRows_ + 1) * sizeof(std::uint32_t)) + Padded(data_[c].textBytes);
        else
            bytes += Padded(groupRows_ * ValueWidth(kinds_[c]));
    }
    return bytes;
}

// The pieces are the column buffers themselves, in the format's order, with
// shared zero bytes for the padding and for each string column's first
// offset: nothing is copied.
void TDataPacketWriter::CloseGroup(TPieces& out) {
    for (std::size_t c = 0; c < data_.size(); ++c) {
        if (kinds_[c] != TFieldKind::String) continue;
        EndNullRows(data_[c], groupRows_);
        SealText(data_[c]);
    }
    struct TParts {
        std::string Head;
        std::vector<TColumnData> Columns;
    };
    auto parts = std::make_shared<TParts>();
    if (!headOut_) parts->Head = Head();
    headOut_ = true;
    const bool rows = version_ == WholeVersion || groupRows_ > 0;  // version 2 writes no empty group
    if (version_ == GroupedVersion && rows) {
        TByteSink groupHead;
        groupHead.Put(static_cast<std::uint32_t>(groupRows_));
        groupHead.Put(static_cast<std::uint32_t>(SectionBytes()));
        parts->Head += groupHead.Take();
    }
    parts->Columns = std::move(data_);
    static constexpr char Zeros[Alignment] = {};
    auto put = [&](const void* data, std::size_t bytes) {
        if (bytes == 0) return;
        out.views.emplace_back(static_cast<const char*>(data), bytes);
        out.size += bytes;
    };
    auto pad = [&] { put(Zeros, Padded(out.size) - out.size); };
    put(parts->Head.data(), parts->Head.size());
    for (std::size_t c = 0; c < columns_.size() && rows; ++c) {
        const TColumnData& d = parts->Columns[c];
        const bool text = kinds_[c] == TFieldKind::String;
        put(d.present.get(), BitmapBytes(groupRows_));
        pad();
        if (text) put(Zeros, sizeof(std::uint32_t));
        put(d.values.get(), groupRows_ * RowValueBytes(kinds_[c]));
        pad();
        if (!text) continue;
        for (const TTextChunk& chunk : d.texts) put(chunk.bytes.get(), chunk.size);
        pad();
    }
    for (std::size_t c = 0; c < columns_.size(); ++c) textHints_[c] = parts->Columns[c].textBytes;
    out.owners.push_back(std::move(parts));
    // A group kept for Finish still holds its bytes; one handed over does not.
    if (&out != &kept_) heldBytes_ -= groupBytes_;
    groupBytes_ = 0;
    StartGroup();
}

void TDataPacketWriter::HandOverGroup() {
    if (!groups_.Sink) return CloseGroup(kept_);
    TPieces group;
    CloseGroup(group);
    groups_.Sink(Take(group));
}

TDataPacket TDataPacketWriter::Take(TPieces& pieces) {
    TPieces taken = std::exchange(pieces, {});
    return TDataPacket(std::make_shared<std::vector<std::shared_ptr<const void>>>(std::move(taken.owners)),
                       std::move(taken.views));
}

TDataPacket TDataPacketWriter::Finish() {
    TPieces rest = std::exchange(kept_, {});
    CloseGroup(rest);
    if (version_ == GroupedVersion) {
        // No rows, then the packet's row count.
        TByteSink end;
        end.Put(std::uint32_t{0});
        end.Put(static_cast<std::uint32_t>(rows_));
        auto bytes = std::make_shared<std::string>(end.Take());
        rest.views.emplace_back(*bytes);
        rest.size += bytes->size();
        rest.owners.push_back(std::move(bytes));
    }
    headOut_ = false;
    rows_ = 0;
    heldBytes_ = groupBytes_;  // the next packet's first group
    return Take(rest);
}
