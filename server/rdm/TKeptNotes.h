#pragma once
// Awaiting notes that the read from the last note keeps, held column by
// column in the list's order, so that they go into the packet a column at a
// time (TDataPacketWriter::AppendRows) rather than a value at a time.
//
// The notes come from the last up, so each column fills from its end towards
// its start: a note added goes before every note kept so far, and the
// column's values and texts run in the list's order from the first note kept.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "data/TDataPacketWriter.h"
#include "store/StoreRecords.h"

namespace server {

class TKeptNotes {
public:
    static constexpr std::size_t Capacity = 2048;
    enum class TText { AccessKey, IssuerName, ManifestationStatus, Situation, Company, CompanyName };

    TKeptNotes();

    bool Full() const { return first_ == 0; }
    std::size_t Size() const { return Capacity - first_; }
    // note comes before every note kept; fails (std::length_error) when Full.
    void AddBefore(const TAwaitingNote& note);
    // The first note kept (of a batch that is not empty); its texts live as
    // long as the batch is not changed.
    TAwaitingNote First() const;
    // How many of the first notes come before the note at issuedAt and
    // accessKey in the list's order (its issue, then its key).
    std::size_t CountBefore(TDateTime issuedAt, std::string_view accessKey) const;

    // The columns of the notes from the from-th on, as AppendRows takes them.
    TColumnRows Text(TText text, std::size_t from) const;
    TColumnRows IssuedAt(std::size_t from) const;  // as Unix milliseconds
    TColumnRows Value(std::size_t from) const;     // null where a note has none

private:
    static constexpr std::size_t Texts = 6;
    // One text column: its bytes fill buffer from its end, the first kept at low.
    struct TTextColumn {
        std::unique_ptr<char[]> buffer;
        std::size_t capacity = 0, low = 0;
        std::array<std::uint32_t, Capacity> lengths;
    };
    void Grow(TTextColumn& column, std::size_t bytes);
    std::size_t TextStart(TText text, std::size_t from) const;

    std::size_t first_ = Capacity;  // the row of the first note kept; rows from it on are used
    std::unique_ptr<std::array<TTextColumn, Texts>> texts_;
    std::unique_ptr<std::array<std::int64_t, Capacity>> issuedAt_;
    std::unique_ptr<std::array<double, Capacity>> values_;
    std::unique_ptr<std::array<std::uint8_t, Capacity>> hasValue_;
};

}  // namespace server
