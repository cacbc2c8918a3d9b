// Two real servers on one PostgreSQL database, each called by its own
// desktops at the same moment, while an import writes to the same pairs:
// every closing is concluded once, every note once and by the conclusion
// that counted it, every closing moves on once, and no imported note is lost.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <latch>
#include <thread>

#include "AnaOverPlainTcp.h"
#include "ServerFixture.h"
#include "StartServing.h"
#include "net/TSocketConnection.h"
#include "store/ClosingRule.h"
#include "store/DateText.h"

using namespace server;
using namespace servertest;

namespace {

constexpr int kPairs = 12, kNotesPerPair = 50;

// Two days ago on the UTC calendar: a closing that has come by in any zone.
TDateTime ClosingDate() {
    using namespace std::chrono;
    const year_month_day day{floor<days>(system_clock::now()) - days(2)};
    return Date(static_cast<int>(day.year()), static_cast<int>(static_cast<unsigned>(day.month())),
                static_cast<int>(static_cast<unsigned>(day.day())));
}

std::string IeOf(int pair) { return std::to_string(100 + pair); }

}  // namespace

class SharedDatabaseTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped()) return;
        AddOperator("ana", true, true, "ana-senha");
        for (int pair = 0; pair < kPairs; ++pair) {
            AddPair("01", IeOf(pair), closing);
            std::vector<TReceivedNote> notes;
            for (int n = 0; n < kNotesPerPair; ++n) notes.push_back(Note("01", IeOf(pair), pair * 1000 + n));
            Import(notes);
        }
        for (auto& serving : servers) serving = StartServing(PM_SERVER_BIN, Db(), std::chrono::seconds(30));
    }

    // A failure shows what the servers logged.
    void TearDown() override {
        for (auto& serving : servers)
            if (serving.Process && HasFailure()) {
                serving.Process->Terminate(std::chrono::seconds(10));
                std::cerr << "server on port " << serving.Port << " logged:\n" << serving.Process->Err();
            }
        StoreTest::TearDown();
    }

    std::unique_ptr<TSocketConnection> Connect(const TServing& serving) {
        auto c = AnaOverPlainTcp(serving.Port);
        c->Open();
        return c;
    }

    // call(connection, pair) from one desktop of each server at the same
    // moment, pair after pair; the replies, which must all be successes.
    void OnBothServersAtOnce(const std::function<Variant(TSocketConnection&, int)>& call) {
        auto first = Connect(servers[0]), second = Connect(servers[1]);
        for (int pair = 0; pair < kPairs; ++pair) {
            std::latch start(2);
            Variant replies[2];
            const auto desktop = [&](TSocketConnection& c, Variant& reply) {
                start.arrive_and_wait();
                reply = call(c, pair);
            };
            std::thread other(desktop, std::ref(*second), std::ref(replies[1]));
            desktop(*first, replies[0]);
            other.join();
            for (const Variant& reply : replies)
                EXPECT_FALSE(reply.IsError()) << "pair " << pair << ": " << reply.ErrorText();
        }
    }

    const TDateTime closing = ClosingDate();
    TServing servers[2];
};

INSTANTIATE_TEST_SUITE_P(Postgres, SharedDatabaseTest, ::testing::Values(TStoreEngineKind::Postgres), EngineName);

TEST_P(SharedDatabaseTest, ConclusionsOfOneClosingFromTwoServersDuringAnImportRecordItOnceAndLoseNoNote) {
    std::atomic<bool> concluding = true;
    std::atomic<int> imported = 0;
    std::thread importer([&] {
        for (int batch = 0; concluding; ++batch) {
            std::vector<TReceivedNote> notes;
            for (int pair = 0; pair < kPairs; ++pair)
                notes.push_back(Note("01", IeOf(pair), 500 + pair * 1000 + batch));
            Import(notes);
            imported += kPairs;
        }
    });
    OnBothServersAtOnce([&](TSocketConnection& c, int pair) {
        return c.AppServer().Call("SetConclusao", {"01", IeOf(pair), closing, "ana"});
    });
    concluding = false;
    importer.join();

    EXPECT_EQ(Count("SELECT count(*) FROM conclusions"), kPairs);
    EXPECT_EQ(Count("SELECT count(*) FROM received_notes"), kPairs * kNotesPerPair + imported);
    // Each conclusion took the notes it counted, and every note it left
    // came after it.
    EXPECT_EQ(Count("SELECT count(*) FROM conclusions k WHERE notes <> "
                    "(SELECT count(*) FROM received_notes n WHERE n.conclusion = k.id)"),
              0);
    EXPECT_EQ(Count("SELECT count(*) FROM received_notes WHERE conclusion IS NULL AND access_key IN "
                    "(SELECT access_key FROM received_notes WHERE conclusion IS NOT NULL)"),
              0);
    for (int pair = 0; pair < kPairs; ++pair)
        EXPECT_GE(Count("SELECT notes FROM conclusions WHERE ie = ?1", IeOf(pair)), kNotesPerPair) << pair;
}

TEST_P(SharedDatabaseTest, AtualizaDatasFromTwoServersAtOnceMovesEachClosingOnce) {
    for (int pair = 0; pair < kPairs; ++pair)
        ASSERT_EQ(store->Conclude({"01", IeOf(pair), closing, "ana"}, closing).Outcome, TConclusionOutcome::Recorded);
    OnBothServersAtOnce([](TSocketConnection& c, int) { return c.AppServer().Call("AtualizaDatasPendencias", {}); });
    const std::string once = FormatDate(FirstClosingAfter(closing.Decode().Day, closing));
    EXPECT_EQ(Count("SELECT count(*) FROM state_registrations WHERE closing_date = ?1", once), kPairs);
}
