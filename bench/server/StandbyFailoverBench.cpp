// The primary of a PostgreSQL store lost under an application server: the
// time from SIGKILL of the primary's postmaster to the first conclusion the
// server acknowledges again, the standby promoted at once (pg_ctl promote
// -w), beside the time the promotion itself takes (the counter promote_s;
// pg_ctl looks every 100 ms, so it may come after the first write).
// A write acknowledged before the last process of the old primary ended
// does not count.
// A desktop concludes closings one after another throughout; each one sent
// once, a login refused tried again 5 ms later. A new primary and
// synchronous standby (TPostgresStandbyPair.h) and a new server for each of
// the 5 repetitions, their making not timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "TPostgresStandbyPair.h"
#include "TServeProcess.h"
#include "auth/PasswordHashing.h"
#include "net/ESocketError.h"
#include "net/TSocketConnection.h"
#include "protocol/RdmPendenciasContract.h"
#include "store/AccessKey.h"
#include "store/TStore.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPairs = 2000;
const TDateTime kClosing = TDateTime::EncodeDate(2026, 1, 10);

std::string IeOf(int pair) { return std::to_string(1000 + pair); }

std::string KeyOf(int pair) {
    std::string body = "3526011234567800019555001" + std::to_string(1000000000 + pair);
    body.resize(43, '0');
    return body + server::Mod11CheckDigit(body);
}

// A database of kPairs closings due, a note awaiting in each.
void Fill(const std::string& db) {
    server::TStore store({.Db = db, .Create = true});
    store.SetPasswordIterations(server::kMinPasswordIterations);
    store.AddOperator({"ana", server::HashPassword("ana-senha", server::kMinPasswordIterations), true, true});
    store.AddCompany({"01", "Empresa Um"});
    std::vector<server::TReceivedNote> notes;
    for (int p = 0; p < kPairs; ++p) {
        store.AddStateRegistration({"01", IeOf(p), kClosing.Decode().Day, kClosing});
        notes.push_back({"01", IeOf(p), KeyOf(p), "Emitente", TDateTime::Encode({2026, 1, 5, 10, 30, 0}), 100.0, '0',
                         '1'});
    }
    store.ImportNotes(notes);
}

std::unique_ptr<TSocketConnection> Desktop(std::uint16_t port) {
    auto c = std::make_unique<TSocketConnection>();
    c->SetHost("127.0.0.1");
    c->SetPort(port);
    c->SetServerTrust(TServerTrust::Plain());
    c->SetServerName(std::string(protocol::kRdmPendenciasName));
    c->SetServerGUID(std::string(protocol::kRdmPendenciasGuid));
    c->SetLogin("ana");
    c->SetPassword("ana-senha");
    c->SetConnectTimeout(5000);
    c->SetReplyTimeout(60000);
    c->SetThrowException(false);
    return c;
}

// Concludes the next pair; whether the server acknowledged it. A login
// refused sends nothing.
bool ConcludeNext(TSocketConnection& desktop, int& pair) {
    if (!desktop.Connected()) {
        try {
            desktop.Open();
        } catch (const ESocketError&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return false;
        }
    }
    if (pair >= kPairs) throw std::runtime_error("the bench ran out of closings to conclude");
    return !desktop.AppServer().Call("SetConclusao", {"01", IeOf(pair++), kClosing, "ana"}).IsError();
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_PrimaryLost_FirstWriteAfterKill(benchmark::State& state) {
    for (auto _ : state) {
        TPostgresStandbyPair databases;
        const std::string database = databases.CreateDatabase();
        Fill(databases.Uri(database));
        const TServeProcess server(databases.Uri(database));
        auto desktop = Desktop(server.Port());
        int pair = 0;
        if (!ConcludeNext(*desktop, pair)) throw std::runtime_error("the first conclusion failed");

        const Clock::time_point killed = Clock::now();
        databases.KillPrimary();
        Clock::duration promotion{};
        std::thread promoter([&] {
            const Clock::time_point start = Clock::now();
            databases.Promote();
            promotion = Clock::now() - start;
        });
        // What the old primary's backends acknowledge before they see it
        // gone is on the standby as well, but no failover: the first write
        // that counts is the first after the last of them ended.
        std::atomic<bool> gone = false;
        std::thread watcher([&] {
            databases.AwaitPrimaryGone();
            gone = true;
        });
        for (;;) {
            const bool sentAfterGone = gone;
            if (ConcludeNext(*desktop, pair) && sentAfterGone) break;
        }
        const Clock::time_point written = Clock::now();
        promoter.join();
        watcher.join();
        state.SetIterationTime(Seconds(written - killed));
        state.counters["promote_s"] = Seconds(promotion);
    }
}

double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double Max(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

}  // namespace

BENCHMARK(BM_PrimaryLost_FirstWriteAfterKill)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", Min)
    ->ComputeStatistics("max", Max)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace bench
