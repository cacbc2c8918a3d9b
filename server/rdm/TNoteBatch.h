#pragma once
// Awaiting notes held past the step of the statement that read them: their
// texts copied into one buffer of the batch, their date and value kept as
// they are.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "store/StoreRecords.h"

namespace server {

class TNoteBatch {
public:
    void Add(const TAwaitingNote& note);
    std::size_t Size() const { return rows_.size(); }

    // The notes from the last added to the first, and the last added (of a
    // batch that is not empty); their texts live as long as the batch is
    // not changed.
    template <class TVisit>
    void ForEachFromLast(TVisit&& visit) const {
        for (auto row = rows_.rbegin(); row != rows_.rend(); ++row) visit(Note(*row));
    }
    TAwaitingNote Last() const { return Note(rows_.back()); }

private:
    static constexpr std::size_t TextsPerNote = 6;
    struct TRow {
        std::size_t start;  // of the row's first text; the others follow it
        std::array<std::uint32_t, TextsPerNote> lengths;
        TDateTime issuedAt;
        std::optional<double> value;
    };

    TAwaitingNote Note(const TRow& row) const;
    void Grow(std::size_t bytes);

    // Only the first textBytes_ are used. Add runs on the query's thread
    // once per row, so it copies the texts with one check of room.
    std::unique_ptr<char[]> texts_;
    std::size_t textBytes_ = 0, textCapacity_ = 0;
    std::vector<TRow> rows_;
};

}  // namespace server
