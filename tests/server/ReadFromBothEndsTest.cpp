// A list read from both ends comes out as the list read from its first note:
// each note once, in order, with its values, whoever read it and wherever
// the two reads met.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ServerFixture.h"
#include "rdm/PendenciasPackets.h"
#include "rdm/PendingListRows.h"
#include "rdm/ReadFromBothEnds.h"

using namespace servertest;
using server::TAwaitingNote;
using server::TWorkerPool;

namespace {

// Groups small enough that a list of the fixture's spans many.
constexpr std::size_t GroupRows = 100;

TDataPacketWriter ListWriter(TRowGroups::TSink sink = {}) {
    return TDataPacketWriter(server::PendingListColumns(), TTextCheck::Each, {GroupRows, std::move(sink)});
}

class ReadFromBothEndsTest : public StoreTest {
protected:
    // Long enough that the back starts, short enough to import fast; the
    // varied notes share each issue moment with dozens of others, so the two
    // reads meet among notes of the same moment.
    static constexpr int LongList = 12'000;

    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped()) return;
        AddPair("01", "100", At(2026, 1, 31, 0, 0));
        AddPair("01", "200", At(2026, 1, 31, 0, 0));
        Import(VariedNotes("01", "100", 0, LongList));
        Import(VariedNotes("01", "200", 0, 100));
    }

    // The list's packet written note by note from the store's read from the
    // first note: what the read from both ends must give, byte for byte.
    std::string FromTheFirst(const std::string& ie) {
        TDataPacketWriter w = ListWriter();
        store->ForEachAwaitingNote("01", ie, [&](const TAwaitingNote& n) { server::AppendPendingNote(w, n); });
        return std::string(w.Finish().Bytes());
    }

    struct TRead {
        std::string Bytes;
        std::size_t FromTheBack = 0;  // of the notes, those the back read
    };
    // onGroup: after each group of the front's, as it is handed over.
    TRead FromBothEnds(TWorkerPool& helpers, const std::string& ie, const std::function<void()>& onGroup = {}) {
        TRead read;
        TDataPacketWriter w = ListWriter([&](TDataPacket part) {
            read.Bytes += part.Bytes();
            if (onGroup) onGroup();
        });
        read.FromTheBack = server::ReadAwaitingNotesFromBothEnds(*store, helpers, "01", ie, w);
        read.Bytes += w.Finish().Bytes();
        return read;
    }
};

// Whether the back's notes must be in the list: a fast front may finish
// before the back has told it where it stands, so there it may or not.
enum class TJoin { Joined, Alone, Either };

TEST_P(ReadFromBothEndsTest, GivesEachNoteOnceInTheListsOrder) {
    struct TCase {
        const char* what;
        unsigned helpers;
        std::string ie;
        bool slowFront;  // waits a millisecond a group, so that the back reads most of the list
        TJoin join;
    };
    const TCase cases[] = {
        {"a long list, the front fast", 1, "100", false, TJoin::Either},
        {"a long list, the back reading most of it", 1, "100", true, TJoin::Joined},
        {"a long list without a helper", 0, "100", false, TJoin::Alone},
        {"a short list", 1, "200", false, TJoin::Alone},
        {"an IE without notes", 1, "999", false, TJoin::Alone},
    };
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TWorkerPool helpers(c.helpers);
        const TRead read = FromBothEnds(helpers, c.ie, c.slowFront ? pause : std::function<void()>());
        EXPECT_EQ(read.Bytes, FromTheFirst(c.ie));
        if (c.join == TJoin::Joined) {
            EXPECT_GT(read.FromTheBack, 0u) << "the back never joined";
        } else if (c.join == TJoin::Alone) {
            EXPECT_EQ(read.FromTheBack, 0u);
        }
    }
}

// A write between the starts of the two reads: the back sees other notes,
// keeps none, and the list is the front's alone.
TEST_P(ReadFromBothEndsTest, ReadsThatSeeDifferentNotesAreNotJoined) {
    const std::string before = FromTheFirst("100");
    TWorkerPool helpers(1);
    bool written = false;
    const TRead read = FromBothEnds(helpers, "100", [&] {
        if (written) return;
        written = true;
        auto later = VariedNotes("01", "100", LongList, LongList + 50);
        for (auto& note : later) note.IssuedAt = At(2026, 2, 1, 0, 0);  // after every note read
        Import(later);
    });
    EXPECT_EQ(read.Bytes, before);
    EXPECT_EQ(read.FromTheBack, 0u) << "the back saw other notes and was joined all the same";
    EXPECT_GT(FromTheFirst("100").size(), before.size());
}

// The front's failure comes out once the back has stopped; the store goes on.
TEST_P(ReadFromBothEndsTest, AFailureOfTheWriteStopsBothReads) {
    TWorkerPool helpers(1);
    std::size_t groups = 0;
    EXPECT_THROW(FromBothEnds(helpers, "100",
                              [&] {
                                  if (++groups == 60) throw std::runtime_error("full");
                              }),
                 std::runtime_error);
    EXPECT_EQ(FromBothEnds(helpers, "100").Bytes, FromTheFirst("100"));
}

// A whole packet of the list, for a client that takes no streamed packets,
// asks room of its stream before it grows, up to its own size; a refusal
// stops the list, both reads.
TEST_P(ReadFromBothEndsTest, AWholePacketAsksRoomAsItGrows) {
    class TWholeStream final : public server::TPacketStream {
    public:
        explicit TWholeStream(std::size_t limit) : limit_(limit) {}
        bool Open() const override { return false; }
        void Send(TDataPacket) override { ADD_FAILURE() << "a whole packet was sent in parts"; }
        void Reserve(std::size_t heldBytes) override {
            if (heldBytes > limit_) throw std::runtime_error("no room for " + std::to_string(heldBytes));
            asked.push_back(heldBytes);
        }
        std::vector<std::size_t> asked;

    private:
        std::size_t limit_;
    };
    TWorkerPool helpers(1);
    TWholeStream roomy(std::size_t{1} << 30);
    const TDataPacket packet = server::AwaitingNotesPacket(*store, helpers, "01", "100", roomy);
    ASSERT_FALSE(roomy.asked.empty());
    EXPECT_TRUE(std::is_sorted(roomy.asked.begin(), roomy.asked.end()));
    EXPECT_GE(roomy.asked.back() + 4096, packet.Size()) << "the packet outgrew the room it asked";
    EXPECT_EQ(packet, server::AwaitingNotesPacket(*store, helpers, "01", "100"));

    TWholeStream tight(packet.Size() / 2);
    EXPECT_THROW(server::AwaitingNotesPacket(*store, helpers, "01", "100", tight), std::runtime_error);
    EXPECT_EQ(FromBothEnds(helpers, "100").Bytes, FromTheFirst("100"));
}

// A PostgreSQL store's lists are read from the first note alone
// (ReadFromBothEnds.h); the reads from either end are the store's, tested on
// both engines in StoreTest.
INSTANTIATE_TEST_SUITE_P(Engines, ReadFromBothEndsTest, ::testing::Values(server::TStoreEngineKind::Sqlite),
                         EngineName);

}  // namespace
