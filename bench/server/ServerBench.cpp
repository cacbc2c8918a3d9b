// The application server over loopback against the same work done in
// process on the same SQLite file, the server being the real
// `pendencias-server serve` on the database of 1,000,000 notes that
// bench-data/ in the build folder keeps between runs:
// - getPendencias of a pair with 100,000 notes beside the bare SELECT of
//   those notes (the store's query through the sqlite3 API: every row
//   stepped and every column read, no date decoded, no packet made), both
//   warm, timed in the same iterations, and beside the same SELECT read
//   from both ends by two threads, as the server reads it; goals: at most
//   1.1 times the two-ended read, 0.8 times the SELECT. Again on a server
//   without helpers, whose call reads the list
//   alone from its first note, as when every helper is busy.
// - calls per second of 64 clients at once, each on its own pair of 50
//   notes, beside 64 threads running that SELECT with SQLite's settings as
//   the server has them (no count of memory in use); goal: at least 0.6
//   times its rate.
// - getResumoFechamentos over every due closing of the million notes, in
//   process: the host's panel sums every awaiting note in one query.
// - getAbreTela on one connection while another asks for that overview over
//   and over, on a server with one serving thread, so that both connections
//   share its loop: the overview runs on a call loop and holds up no other
//   connection; goal: the quick call's p99 far below one overview.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "BareSelect.h"
#include "BenchClients.h"
#include "BenchDatabase.h"
#include "InProcessCall.h"
#include "MillionNotesDatabase.h"
#include "PairedTiming.h"
#include "TServeProcess.h"
#include "rdm/TRdmPendencias.h"
#include "rpc/ReplyMemory.h"
#include "store/TStore.h"
#include "store/TSystemClock.h"

namespace bench {

namespace {

// Calls before the timing: every pool thread of the server has served this
// reply many times, so the figure is the server in its stride, not each
// thread's first touch of the memory a reply of this size takes.
constexpr int WarmUpCalls = 40;

TServeProcess& WarmedUp(TServeProcess& server) {
    auto connection = OpenConnection(server.Port());
    for (int i = 0; i < WarmUpCalls; ++i) GetPendencias(*connection, BigCompany, BigIe);
    return server;
}

// The server, started and warmed up on first use; the second reads every
// list alone, without the helper that reads a long one from its last note.
TServeProcess& Server() {
    static TServeProcess server(MillionNotesDatabase());
    [[maybe_unused]] static TServeProcess& warm = WarmedUp(server);
    return server;
}

TServeProcess& ServerReadingAlone() {
    static TServeProcess server(MillionNotesDatabase(), {{}, {"--packet-builders", "0"}});
    [[maybe_unused]] static TServeProcess& warm = WarmedUp(server);
    return server;
}

void BM_BigPair_BareSelect(benchmark::State& state) {
    TBareSelect select(MillionNotesDatabase());
    select.Run(BigCompany, BigIe);
    for (auto _ : state) benchmark::DoNotOptimize(select.Run(BigCompany, BigIe));
    state.SetItemsProcessed(state.iterations() * BigPairNotes);
}

// Not a goal: how much of the call is the packet, how much the wire.
void BM_BigPair_GetPendenciasInProcess(benchmark::State& state) {
    CallInProcess(state, MillionNotesDatabase().string(), "getPendencias", {BigCompany, BigIe}, BigPairNotes);
}

// The goal's figures: the time is the call's, and the counters
// loopback_per_bare_select and loopback_per_two_ended_read are its ratios to
// the SELECT and to the same SELECT read from both ends by two threads (the
// floor of the server's read), both run just before each call.
void BigPairOverLoopback(benchmark::State& state, TServeProcess& server) {
    TBareSelect select(MillionNotesDatabase());
    TBareReadFromBothEnds twoEnded(MillionNotesDatabase());
    auto connection = OpenConnection(server.Port());
    select.Run(BigCompany, BigIe);
    twoEnded.Run(BigCompany, BigIe, BigPairNotes);
    TPairedTiming timing({"loopback", "bare_select", "two_ended_read"});
    std::size_t bytes = 0;
    for (auto _ : state) {
        timing.Time(1, [&] { benchmark::DoNotOptimize(select.Run(BigCompany, BigIe)); });
        timing.Time(2, [&] { benchmark::DoNotOptimize(twoEnded.Run(BigCompany, BigIe, BigPairNotes)); });
        state.SetIterationTime(timing.Time(0, [&] { bytes = GetPendencias(*connection, BigCompany, BigIe); }));
    }
    timing.Report(state);
    state.SetItemsProcessed(state.iterations() * BigPairNotes);
    state.counters["packet_bytes"] = static_cast<double>(bytes);
}

void BM_BigPair_GetPendenciasOverLoopback(benchmark::State& state) { BigPairOverLoopback(state, Server()); }

// Not a goal: the call when no helper is free, as under many big calls at
// once.
void BM_BigPair_GetPendenciasOverLoopbackReadingAlone(benchmark::State& state) {
    BigPairOverLoopback(state, ServerReadingAlone());
}

void BM_SmallPairs_BareSelect(benchmark::State& state) {
    TBareSelect select(MillionNotesDatabase());
    const std::string ie = SmallIe(state.thread_index() % SmallPairs);
    for (auto _ : state) benchmark::DoNotOptimize(select.Run(SmallCompany, ie));
    state.SetItemsProcessed(state.iterations());
}

// Not a goal: one 50-note call without the wire beside its SELECT, on one
// thread, in the same iterations: the server's own work per small call, with
// neither the kernel's nor the clients' share of a call over loopback. The
// allocator is set as the server sets it, or every call would take its
// packet's pages from the system anew.
void BM_SmallPair_GetPendenciasInProcessBesideSelect(benchmark::State& state) {
    static const bool bounded = (server::BoundReplyMemory(), true);
    (void)bounded;
    TBareSelect select(MillionNotesDatabase());
    server::TStore store({MillionNotesDatabase().string(), false});
    const server::TSystemClock clock("America/Sao_Paulo");
    server::TRdmPendencias rdm(store, clock);
    const server::TOperator caller{Login, true, false};
    const std::vector<Variant> args{SmallCompany, SmallIe(0)};
    TPairedTiming timing({"in_process", "bare_select"});
    for (auto _ : state) {
        timing.Time(1, [&] { benchmark::DoNotOptimize(select.Run(SmallCompany, SmallIe(0))); });
        state.SetIterationTime(timing.Time(0, [&] {
            benchmark::DoNotOptimize(rdm.Invoke(caller, "getPendencias", args));
        }));
    }
    timing.Report(state);
}

void BM_SmallPairs_GetPendenciasOverLoopback(benchmark::State& state) {
    auto connection = OpenConnection(Server().Port());
    const std::string ie = SmallIe(state.thread_index() % SmallPairs);
    for (auto _ : state) benchmark::DoNotOptimize(GetPendencias(*connection, SmallCompany, ie));
    state.SetItemsProcessed(state.iterations());
}

void BM_AllClosings_GetResumoFechamentosInProcess(benchmark::State& state) {
    CallInProcess(state, MillionNotesDatabase().string(), "getResumoFechamentos", {}, 1'000'000);
}

// The time is the quick call's; counters p99_ms and max_ms of it, and
// overviews, how many ran meanwhile.
void BM_OneLoop_GetAbreTelaBesideOverviews(benchmark::State& state) {
    const TServeProcess server(MillionNotesDatabase(), {{}, {"--threads", "1"}});
    auto quick = OpenConnection(server.Port());
    std::atomic<int> overviews = 0;
    std::jthread busy([port = server.Port(), &overviews](std::stop_token stop) {
        auto connection = OpenConnection(port);
        while (!stop.stop_requested()) {
            connection->AppServer().Call("getResumoFechamentos", {});
            ++overviews;
        }
    });
    while (overviews == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));  // its pages read once
    std::vector<double> ms;
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
        quick->AppServer().Call("getAbreTela", {Login});
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
        state.SetIterationTime(took.count());
        ms.push_back(took.count() * 1000);
    }
    busy.request_stop();
    busy.join();
    std::sort(ms.begin(), ms.end());
    state.counters["p99_ms"] = ms[(ms.size() * 99 + 99) / 100 - 1];
    state.counters["max_ms"] = ms.back();
    state.counters["overviews"] = overviews.load();
}

}  // namespace

BENCHMARK(BM_OneLoop_GetAbreTelaBesideOverviews)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);
BENCHMARK(BM_AllClosings_GetResumoFechamentosInProcess)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_BigPair_BareSelect)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_BigPair_GetPendenciasInProcess)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_BigPair_GetPendenciasOverLoopback)
    ->Apply(MinMaxAggregates)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(4)
    ->UseManualTime()
    ->Repetitions(5);
BENCHMARK(BM_BigPair_GetPendenciasOverLoopbackReadingAlone)
    ->Apply(MinMaxAggregates)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(4)
    ->UseManualTime()
    ->Repetitions(5);
BENCHMARK(BM_SmallPair_GetPendenciasInProcessBesideSelect)
    ->Apply(MinMaxAggregates)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1)
    ->UseManualTime()
    ->Repetitions(5);
BENCHMARK(BM_SmallPairs_BareSelect)->Threads(SmallPairs)->UseRealTime()->MinTime(2);
BENCHMARK(BM_SmallPairs_GetPendenciasOverLoopback)->Threads(SmallPairs)->UseRealTime()->MinTime(2);

}  // namespace bench
