/*
 * Packs the texts of each note end to end in one growing buffer and hands them back as views into
 * it. Add writes them in a fixed order and Note cuts them out by the recorded lengths in that same
 * order, so the two lists of fields must change together.
 */
#include "TNoteBatch.h"

#include <algorithm>
#include <cstring>

namespace server {

// The store's texts are far below 4 GiB each (a SQLite text is at most 1 GB).
void TNoteBatch::Add(const TAwaitingNote& note) {
    const std::array<std::string_view, TextsPerNote> texts = {note.AccessKey, note.IssuerName, note.ManifestationStatus,
                                                              note.Situation, note.Company,    note.CompanyName};
    std::size_t bytes = 0;
    for (std::string_view text : texts) bytes += text.size();
    if (textCapacity_ - textBytes_ < bytes) [[unlikely]]
        Grow(bytes);
    // The start is kept as an offset, not a pointer, so it stays right when Grow moves the buffer.
    TRow& row = rows_.emplace_back(TRow{textBytes_, {}, note.IssuedAt, note.Value});
    char* out = texts_.get() + textBytes_;
    for (std::size_t i = 0; i < TextsPerNote; ++i) {
        std::memcpy(out, texts[i].data(), texts[i].size());
        out += texts[i].size();
        row.lengths[i] = static_cast<std::uint32_t>(texts[i].size());
    }
    textBytes_ += bytes;
}

void TNoteBatch::Grow(std::size_t bytes) {
    // Doubling keeps repeated adds from copying the buffer each time: with 65,500 of 65,536 bytes
    // used, a note of 300 needs 65,800 and gets 131,072.
    const std::size_t capacity = std::max({textBytes_ + bytes, 2 * textCapacity_, std::size_t{64 * 1024}});
    auto texts = std::make_unique_for_overwrite<char[]>(capacity);
    if (textBytes_ > 0) std::memcpy(texts.get(), texts_.get(), textBytes_);
    texts_ = std::move(texts);
    textCapacity_ = capacity;
}

TAwaitingNote TNoteBatch::Note(const TRow& row) const {
    std::array<std::string_view, TextsPerNote> texts;
    const char* text = texts_.get() + row.start;
    for (std::size_t i = 0; i < TextsPerNote; ++i) {
        texts[i] = std::string_view(text, row.lengths[i]);
        text += row.lengths[i];
    }
    return {texts[0], texts[1], row.issuedAt, texts[2], texts[3], row.value, texts[4], texts[5]};
}

}  // namespace server
