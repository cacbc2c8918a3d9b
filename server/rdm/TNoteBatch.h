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
    // Keeps the buffers for the next rows.
    void Clear();

    // The notes in the order added; their texts live as long as the batch
    // is neither changed nor cleared.
    template <class TVisit>
    void ForEach(TVisit&& visit) const {
        for (const TRow& row : rows_) visit(Note(row));
    }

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

    // Not cleared: only the first textBytes_ are used. Add runs on the
    // query's thread once per row, so it copies the texts with one check of
    // room.
    std::unique_ptr<char[]> texts_;
    std::size_t textBytes_ = 0, textCapacity_ = 0;
    std::vector<TRow> rows_;
};

}  // namespace server
