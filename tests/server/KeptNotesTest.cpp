// Notes kept from the last up come out in the list's order, a column at a
// time, with the bytes the same notes give one by one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rdm/PendingListRows.h"
#include "rdm/TKeptNotes.h"

using server::TAwaitingNote;
using server::TKeptNotes;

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

// Issuer names long enough that the texts outgrow the first buffer many
// times over, with empty texts and absent values among them; every two
// notes share an issue moment, so the key decides between them.
std::vector<TOwnedNote> Notes(int count) {
    std::vector<TOwnedNote> notes;
    for (int n = 0; n < count; ++n)
        notes.push_back({"k" + std::to_string(1000 + n), std::string(n % 5 ? 240 : 0, 'x') + "ção",
                         TDateTime::FromUnixMilliseconds(1767609000000 + n / 2 * 1000LL), n % 2 ? "1" : "", "6",
                         n % 3 ? std::optional<double>(n * 0.5) : std::nullopt, "01", "Comércio Ltda"});
    return notes;
}

// The notes added from the last, each caller's copy gone after its Add.
TKeptNotes Kept(const std::vector<TOwnedNote>& notes) {
    TKeptNotes kept;
    for (auto note = notes.rbegin(); note != notes.rend(); ++note) {
        TOwnedNote gone = *note;
        kept.AddBefore(gone.View());
        gone = {};
    }
    return kept;
}

TDataPacket OneByOne(const std::vector<TOwnedNote>& notes, std::size_t from) {
    TDataPacketWriter w(server::PendingListColumns());
    for (std::size_t i = from; i < notes.size(); ++i) server::AppendPendingNote(w, notes[i].View());
    return w.Finish();
}

}  // namespace

TEST(TKeptNotes, GiveTheBytesOfTheNotesWrittenOneByOne) {
    const auto notes = Notes(300);
    const TKeptNotes kept = Kept(notes);
    ASSERT_EQ(kept.Size(), notes.size());
    EXPECT_EQ(Owned(kept.First()), notes.front());
    for (std::size_t from : {0, 1, 150, 299, 300}) {
        SCOPED_TRACE(from);
        TDataPacketWriter w(server::PendingListColumns());
        server::AppendKeptNotes(w, kept, from);
        EXPECT_EQ(w.Finish(), OneByOne(notes, from));
    }
}

TEST(TKeptNotes, CountTheNotesBeforeAPlaceInTheList) {
    const auto notes = Notes(10);
    const TKeptNotes kept = Kept(notes);
    struct TCase {
        TDateTime issuedAt;
        std::string key;
        std::size_t before;
    };
    const TCase cases[] = {
        {notes[0].issuedAt, notes[0].key, 0},  // the first itself
        {notes[4].issuedAt, notes[4].key, 4},  // shares its moment with the next
        {notes[5].issuedAt, notes[5].key, 5},  // and with the one before
        {notes[5].issuedAt, "k", 4},           // before every key of that moment
        {notes[9].issuedAt, "z", 10},          // after the last
        {TDateTime::FromUnixMilliseconds(0), "z", 0},
    };
    for (const TCase& c : cases) EXPECT_EQ(kept.CountBefore(c.issuedAt, c.key), c.before) << c.key;
}

TEST(TKeptNotes, HoldAsManyAsTheirCapacity) {
    const auto notes = Notes(TKeptNotes::Capacity);
    TKeptNotes kept = Kept(notes);
    EXPECT_TRUE(kept.Full());
    EXPECT_THROW(kept.AddBefore(notes[0].View()), std::length_error);
    EXPECT_EQ(Owned(kept.First()), notes.front());
}
