/*
 * Keeps a batch of notes that arrive from last to first so that they read in the list's order
 * without a reversal. Rows fill fixed arrays from the top index down, and each text column packs
 * its bytes against the end of a buffer, growing towards the front. Everything from first_ on is
 * therefore contiguous and ascending, and the column readers just return pointers into it.
 */
#include "TKeptNotes.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace server {

namespace {

constexpr std::size_t FirstTextBytes = 16 * 1024;

// The order must match TText, whose values index the text columns, and the positions First
// unpacks.
std::array<std::string_view, 6> TextsOf(const TAwaitingNote& note) {
    return {note.AccessKey, note.IssuerName, note.ManifestationStatus, note.Situation, note.Company, note.CompanyName};
}

}  // namespace

// The number arrays start uninitialised; only rows from first_ on, which AddBefore has written,
// may be read.
TKeptNotes::TKeptNotes()
    : texts_(std::make_unique<std::array<TTextColumn, Texts>>()),
      issuedAt_(std::make_unique_for_overwrite<std::array<std::int64_t, Capacity>>()),
      values_(std::make_unique_for_overwrite<std::array<double, Capacity>>()),
      hasValue_(std::make_unique_for_overwrite<std::array<std::uint8_t, Capacity>>()) {
    // Every column has a buffer, so that even one of empty texts gives
    // AppendRows texts rather than nulls.
    for (TTextColumn& column : *texts_) Grow(column, 0);
}

// The store's texts are far below 4 GiB each (a SQLite text is at most 1 GB).
void TKeptNotes::AddBefore(const TAwaitingNote& note) {
    // Checked before first_ moves, so a refused note leaves the batch as it was.
    if (Full()) throw std::length_error("kept notes: a batch holds " + std::to_string(Capacity) + " notes");
    const std::size_t row = --first_;
    const std::array<std::string_view, Texts> texts = TextsOf(note);
    for (std::size_t t = 0; t < Texts; ++t) {
        TTextColumn& column = (*texts_)[t];
        const std::size_t bytes = texts[t].size();
        // low is the free room ahead of the bytes kept. Grow changes both it and the buffer, so
        // the copy position is worked out afterwards.
        if (column.low < bytes) [[unlikely]]
            Grow(column, bytes);
        column.low -= bytes;
        std::memcpy(column.buffer.get() + column.low, texts[t].data(), bytes);
        column.lengths[row] = static_cast<std::uint32_t>(bytes);
    }
    (*issuedAt_)[row] = note.IssuedAt.UnixMilliseconds();
    (*values_)[row] = note.Value.value_or(0);
    (*hasValue_)[row] = note.Value.has_value();
}

// The bytes kept move to the end of a larger buffer, so that they still end it.
void TKeptNotes::Grow(TTextColumn& column, std::size_t bytes) {
    // With capacity 16384, low 10 and a text of 44 bytes, 16374 are used; doubling gives 32768 and
    // low becomes 16394. A new column has nothing used and gets FirstTextBytes.
    const std::size_t used = column.capacity - column.low;
    const std::size_t capacity = std::max({used + bytes, 2 * column.capacity, FirstTextBytes});
    auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
    if (used > 0) std::memcpy(buffer.get() + capacity - used, column.buffer.get() + column.low, used);
    column.buffer = std::move(buffer);
    column.low = capacity - used;
    column.capacity = capacity;
}

// The note added last, whose texts start at each column's low. The batch must not be empty, and
// the views returned hold only until the next AddBefore.
TAwaitingNote TKeptNotes::First() const {
    std::array<std::string_view, Texts> texts;
    for (std::size_t t = 0; t < Texts; ++t) {
        const TTextColumn& column = (*texts_)[t];
        texts[t] = std::string_view(column.buffer.get() + column.low, column.lengths[first_]);
    }
    std::optional<double> value;
    if ((*hasValue_)[first_]) value = (*values_)[first_];
    return {texts[0], texts[1], TDateTime::FromUnixMilliseconds((*issuedAt_)[first_]), texts[2], texts[3], value,
            texts[4], texts[5]};
}

std::size_t TKeptNotes::CountBefore(TDateTime issuedAt, std::string_view accessKey) const {
    const TTextColumn& keys = (*texts_)[static_cast<std::size_t>(TText::AccessKey)];
    const std::int64_t at = issuedAt.UnixMilliseconds();
    std::size_t start = keys.low;
    // No text offsets are stored, so the key's start advances by each length. For notes (100, A),
    // (100, C), (200, A) and the place (100, B), the answer is 1; a note equal to the place is not
    // before it.
    for (std::size_t row = first_; row < Capacity; ++row) {
        const std::string_view key(keys.buffer.get() + start, keys.lengths[row]);
        const std::int64_t issued = (*issuedAt_)[row];
        if (issued > at || (issued == at && key >= accessKey)) return row - first_;
        start += key.size();
    }
    return Size();
}

std::size_t TKeptNotes::TextStart(TText text, std::size_t from) const {
    const TTextColumn& column = (*texts_)[static_cast<std::size_t>(text)];
    std::size_t start = column.low;
    // With lengths 3, 0 and 5 and from 2, the text starts 3 bytes after low.
    for (std::size_t row = first_; row < first_ + from; ++row) start += column.lengths[row];
    return start;
}

TColumnRows TKeptNotes::Text(TText text, std::size_t from) const {
    const TTextColumn& column = (*texts_)[static_cast<std::size_t>(text)];
    return {column.buffer.get() + TextStart(text, from), column.lengths.data() + first_ + from, nullptr};
}

TColumnRows TKeptNotes::IssuedAt(std::size_t from) const {
    return {issuedAt_->data() + first_ + from, nullptr, nullptr};
}

// A note without a value has 0 stored, so only the flags tell it from a real zero.
TColumnRows TKeptNotes::Value(std::size_t from) const {
    return {values_->data() + first_ + from, nullptr, hasValue_->data() + first_ + from};
}

}  // namespace server
