/*
 * Checks that a batch of notes gives back what was added to it, in order, after the caller's own
 * texts are gone. Notes are built as owned strings, passed to the batch as views, and copied into
 * owned strings again when read, so that the comparison is by value and does not depend on the
 * batch's memory.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rdm/TNoteBatch.h"

using server::TAwaitingNote;
using server::TNoteBatch;

namespace {

struct TOwnedNote {
    std::string key, issuer;
    TDateTime issuedAt;
    std::string status, situation;
    std::optional<double> value;
    std::string company, companyName;
    bool operator==(const TOwnedNote&) const = default;

    TAwaitingNote View() const { return {key, issuer, issuedAt, status, situation, value, company, companyName}; }
};

TOwnedNote Owned(const TAwaitingNote& n) {
    return {std::string(n.AccessKey),
            std::string(n.IssuerName),
            n.IssuedAt,
            std::string(n.ManifestationStatus),
            std::string(n.Situation),
            n.Value,
            std::string(n.Company),
            std::string(n.CompanyName)};
}

// From the first added to the last.
std::vector<TOwnedNote> Contents(const TNoteBatch& batch) {
    std::vector<TOwnedNote> notes;
    // The batch is walked from its last note to its first, so putting each one at the front
    // restores the order in which they were added.
    batch.ForEachFromLast([&](const TAwaitingNote& n) { notes.insert(notes.begin(), Owned(n)); });
    return notes;
}

// Issuer names long enough that the texts outgrow the first buffer many
// times over, with empty texts and absent values among them.
std::vector<TOwnedNote> Notes(int count, int first = 0) {
    // The remainders mix the cases: every fifth issuer is just "ção", every even note has an empty
    // status and every third has no value. Of 300 notes, 240 carry a name of over 1000 bytes.
    std::vector<TOwnedNote> notes;
    for (int n = first; n < first + count; ++n)
        notes.push_back({std::to_string(n), std::string(n % 5 ? 1000 : 0, 'x') + "ção",
                         TDateTime::FromUnixMilliseconds(1767609000000 + n * 1000LL), n % 2 ? "1" : "", "6",
                         n % 3 ? std::optional<double>(n * 0.5) : std::nullopt, "01", "Comércio Ltda"});
    return notes;
}

}  // namespace

TEST(TNoteBatch, HoldsCopiesOfTheNotesInTheOrderAdded) {
    const auto notes = Notes(300);
    TNoteBatch batch;
    for (const TOwnedNote& note : notes) {
        TOwnedNote gone = note;  // the caller's texts do not outlive the Add
        batch.Add(gone.View());
        gone = {};
    }
    EXPECT_EQ(batch.Size(), notes.size());
    EXPECT_EQ(Contents(batch), notes);
}

TEST(TNoteBatch, TheLastIsTheLastAdded) {
    const auto notes = Notes(3);
    TNoteBatch batch;
    for (const TOwnedNote& note : notes) batch.Add(note.View());
    EXPECT_EQ(Owned(batch.Last()), notes.back());
}
