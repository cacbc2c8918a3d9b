// Two real servers on a primary and its synchronous standby, each concluding
// closings one after another for a desktop of its own; midway the primary's
// postmaster is killed and the standby promoted. Every conclusion a server
// acknowledged is on the new primary exactly once, what failed meanwhile
// failed as the database being unavailable (never as done, never sent
// again), and both servers conclude again on the new primary without a
// restart. And with the synchronous standby gone, the write that waits for
// it fails as unavailable after the statement limit, the writes behind it
// as busy after the busy timeout, and writing goes on once it is back.
// Clusters of its own: the test run's shared one has no standby.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <signal.h>
#include <string>
#include <thread>
#include <vector>

#include "AnaOverPlainTcp.h"
#include "ServerFixture.h"
#include "StartServing.h"
#include "TPostgresStandbyPair.h"
#include "net/ESocketError.h"
#include "net/TSocketConnection.h"
#include "store/EStoreError.h"

using namespace server;
using namespace servertest;
using namespace std::chrono_literals;

namespace {

constexpr int kPairs = 400, kNotesPerPair = 3;
// Conclusions acknowledged on the primary before it is killed, and by each
// server on the new primary before the stream stops.
constexpr int kBeforeKill = 20, kAfterPromotion = 10;

std::string IeOf(int pair) { return std::to_string(1000 + pair); }

// Two days ago on the UTC calendar: a closing that has come by in any zone.
TDateTime ClosingDate() {
    const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) -
                                          std::chrono::days(2)};
    return Date(static_cast<int>(day.year()), static_cast<int>(static_cast<unsigned>(day.month())),
                static_cast<int>(static_cast<unsigned>(day.day())));
}

// What one desktop's stream of conclusions came to.
struct TDesktopRecord {
    std::vector<int> Acknowledged;      // the pairs concluded, in order
    std::vector<std::string> Failures;  // the texts of the conclusions that failed
    std::vector<std::string> RefusedLogins;
    std::atomic<int> AfterPromotion = 0;  // acknowledged once the standby took writes
};

}  // namespace

class StandbyFailoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        try {
            pair = std::make_unique<TPostgresStandbyPair>();
        } catch (const std::exception& e) {
            GTEST_SKIP() << "no PostgreSQL primary and standby could be started: " << e.what();
        }
        database = pair->CreateDatabase();
        TStore store({.Db = pair->Uri(database), .Create = true});
        store.SetPasswordIterations(kTestIterations);
        store.AddOperator({"ana", HashPassword("ana-senha", kTestIterations), true, true});
        store.AddCompany({"01", "Empresa Um"});
        std::vector<TReceivedNote> notes;
        for (int p = 0; p < kPairs; ++p) {
            store.AddStateRegistration({"01", IeOf(p), closing.Decode().Day, closing});
            for (int n = 0; n < kNotesPerPair; ++n)
                notes.push_back({"01", IeOf(p), Key(p * 10 + n), "Emitente", At(2026, 1, 5, 10, 30), 100.0, '0', '1'});
        }
        ASSERT_TRUE(store.ImportNotes(notes).Problems.empty());
        for (auto& serving : servers) serving = StartServing(PM_SERVER_BIN, pair->Uri(database), 30s);
    }

    void TearDown() override {
        for (auto& serving : servers)
            if (serving.Process && HasFailure()) {
                serving.Process->Terminate(10s);
                std::cerr << "server on port " << serving.Port << " logged:\n" << serving.Process->Err();
            }
        if (pair && HasFailure())
            std::cerr << "the standby logged:\n" << std::ifstream(pair->Standby().Folder() / "log").rdbuf() << "\n";
    }

    std::unique_ptr<TSocketConnection> Connect(const TServing& serving) { return AnaOverPlainTcp(serving.Port); }

    // The pairs from first on, every other one, concluded one after another
    // through serving until stop: each sent once, whatever its reply. A
    // login refused sent nothing, and is tried again a moment later.
    void Conclude(const TServing& serving, int first, const std::atomic<bool>& stop, TDesktopRecord& record,
                  const std::atomic<bool>& promoted) {
        auto desktop = Connect(serving);
        for (int p = first; p < kPairs && !stop;) {
            if (!desktop->Connected()) {
                try {
                    desktop->Open();
                } catch (const ESocketError& e) {
                    record.RefusedLogins.push_back(e.what());
                    std::this_thread::sleep_for(10ms);
                    continue;
                }
            }
            const Variant reply = desktop->AppServer().Call("SetConclusao", {"01", IeOf(p), closing, "ana"});
            if (reply.IsError()) {
                record.Failures.push_back(reply.ErrorText());
            } else {
                record.Acknowledged.push_back(p);
                if (promoted) ++record.AfterPromotion;
            }
            p += 2;
        }
    }

    std::unique_ptr<TPostgresStandbyPair> pair;
    std::string database;
    const TDateTime closing = ClosingDate();
    TServing servers[2];
};

TEST_F(StandbyFailoverTest, AfterThePrimaryDiesEveryAcknowledgedConclusionIsOnThePromotedStandbyOnce) {
    std::atomic<bool> stop = false, promoted = false;
    TDesktopRecord records[2];
    std::thread desktops[2];
    for (int s = 0; s < 2; ++s)
        desktops[s] = std::thread([&, s] { Conclude(servers[s], s, stop, records[s], promoted); });

    const auto acknowledged = [&] { return records[0].Acknowledged.size() + records[1].Acknowledged.size(); };
    while (acknowledged() < kBeforeKill) std::this_thread::sleep_for(1ms);
    const auto killed = std::chrono::steady_clock::now();
    pair->KillPrimary();
    pair->Promote();
    promoted = true;
    const auto promotedAfter = std::chrono::steady_clock::now() - killed;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while ((records[0].AfterPromotion < kAfterPromotion || records[1].AfterPromotion < kAfterPromotion) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    stop = true;
    for (auto& desktop : desktops) desktop.join();
    std::cout << "promoted " << std::chrono::duration_cast<std::chrono::milliseconds>(promotedAfter).count()
              << " ms after the kill; acknowledged " << records[0].Acknowledged.size() << " + "
              << records[1].Acknowledged.size() << ", failed " << records[0].Failures.size() << " + "
              << records[1].Failures.size() << ", logins refused " << records[0].RefusedLogins.size() << " + "
              << records[1].RefusedLogins.size() << "\n";

    const TPostgresCluster& newPrimary = pair->Standby();
    for (const TDesktopRecord& record : records) {
        EXPECT_GE(record.AfterPromotion, kAfterPromotion) << "a server did not serve again on the new primary";
        for (const int p : record.Acknowledged) {
            EXPECT_EQ(newPrimary.Value(database, "SELECT count(*) FROM conclusions WHERE ie = '" + IeOf(p) + "'"), "1")
                << "acknowledged conclusion of IE " << IeOf(p);
            EXPECT_EQ(newPrimary.Value(database,
                                       "SELECT count(*) FROM received_notes WHERE conclusion IS NOT NULL "
                                       "AND ie = '" +
                                           IeOf(p) + "'"),
                      std::to_string(kNotesPerPair))
                << IeOf(p);
        }
        for (const auto* failures : {&record.Failures, &record.RefusedLogins})
            for (const std::string& failure : *failures)
                EXPECT_NE(failure.find("não está disponível"), std::string::npos) << failure;
    }
    // Nothing concluded twice, and none beyond what was sent.
    EXPECT_EQ(newPrimary.Value(database,
                               "SELECT count(*) FROM (SELECT ie FROM conclusions GROUP BY ie HAVING "
                               "count(*) > 1) twice"),
              "0");
    const std::size_t sent = acknowledged() + records[0].Failures.size() + records[1].Failures.size();
    EXPECT_LE(std::stoul(newPrimary.Value(database, "SELECT count(*) FROM conclusions")), sent);
}

namespace {

void SignalAll(const std::vector<int>& processes, int signal) {
    for (const int process : processes) ::kill(process, signal);
}

// The fault a write raised (Failed for none), and how long it took to.
struct TWriteOutcome {
    std::optional<TStoreFault> Fault;
    std::chrono::milliseconds After{};
};

template <typename TCall>
TWriteOutcome OutcomeOf(TCall call) {
    const auto start = std::chrono::steady_clock::now();
    TWriteOutcome outcome;
    try {
        call();
    } catch (const EStoreError& e) {
        outcome.Fault = e.Fault();
    }
    outcome.After = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return outcome;
}

}  // namespace

TEST(StandbyGoneTest, AWriteWaitsForTheStandbyAndTheWritesBehindItFailAsBusy) {
    std::unique_ptr<TPostgresStandbyPair> pair;
    try {
        pair = std::make_unique<TPostgresStandbyPair>();
    } catch (const std::exception& e) {
        GTEST_SKIP() << "no PostgreSQL primary and standby could be started: " << e.what();
    }
    const std::string database = pair->CreateDatabase();
    TStore store({.Db = pair->Uri(database), .Create = true, .BusyTimeoutMs = 300, .ResponseTimeoutMs = 1500});
    store.AddCompany({"01", "Empresa Um"});

    // A standby that stops answering, as a machine gone from the network.
    const std::vector<int> standby = pair->Standby().Processes();
    SignalAll(standby, SIGSTOP);
    TWriteOutcome waiting, behind;
    std::thread first([&] { waiting = OutcomeOf([&] { store.AddCompany({"02", "Empresa Dois"}); }); });
    std::this_thread::sleep_for(300ms);
    behind = OutcomeOf([&] { store.AddCompany({"03", "Empresa Três"}); });
    first.join();
    SignalAll(standby, SIGCONT);

    EXPECT_EQ(waiting.Fault, TStoreFault::Unavailable) << waiting.After.count() << " ms";
    EXPECT_GE(waiting.After, 1500ms);
    EXPECT_EQ(behind.Fault, TStoreFault::Busy) << behind.After.count() << " ms";
    EXPECT_NO_THROW(store.AddCompany({"04", "Empresa Quatro"}));
    // The write that waited was on the primary's disk all along: unavailable
    // said it may have been done, and it was. The one behind it was not.
    std::vector<std::string> codes;
    for (const auto& company : store.Companies()) codes.push_back(company.Code);
    EXPECT_EQ(codes, (std::vector<std::string>{"01", "02", "04"}));
    // On the standby's disk too; applied a moment later (synchronous_commit
    // = on waits for the flush, not the replay).
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (pair->Standby().Value(database, "SELECT count(*) FROM companies") != "3" &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(pair->Standby().Value(database, "SELECT count(*) FROM companies"), "3");
}
