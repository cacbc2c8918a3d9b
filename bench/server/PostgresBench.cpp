// The application server on a PostgreSQL store: the real
// `pendencias-server serve` on a database of a throw-away cluster started
// for the run (tests/support TPostgresCluster.h), holding a pair of 100,000
// notes and 64 pairs of 50:
// - getPendencias of the big pair over loopback beside the bare SELECT of
//   those notes through libpq in this process (prepared, binary results,
//   the rows streamed as the store reads them; and, for comparison, all in
//   one result first), timed in the same iterations; goal: at most 1.5
//   times the streamed SELECT.
// - calls per second of 64 clients at once, each on its own pair of 50
//   notes, spread over two servers on that database, beside the same clients
//   on one server; goal: at least 1.6 times its rate (compare the two
//   benchmarks' items_per_second of one run). Several servers stand for
//   several machines: each server runs on cores of its own, with serving
//   threads to match, PostgreSQL on its own and the clients on the rest
//   (CoreSplit.h), the same in both runs, so that all the second server
//   adds is its own cores.
#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <optional>

#include "BarePostgresSelect.h"
#include "BenchClients.h"
#include "BenchDatabase.h"
#include "CoreSplit.h"
#include "InProcessCall.h"
#include "PairedTiming.h"
#include "TPostgresCluster.h"
#include "TServeProcess.h"

namespace bench {

namespace {

constexpr int WarmUpCalls = 40;

// The run's split of the cores, told once on stderr.
const std::optional<TCoreSplit>& Split() {
    static const std::optional<TCoreSplit> split = [] {
        std::optional<TCoreSplit> made = SplitCores();
        std::cerr << Describe(made) << std::endl;
        return made;
    }();
    return split;
}

std::vector<std::string> LaunchOfPostgres() {
    return Split() ? OnCores(Split()->Postgres) : std::vector<std::string>{};
}

// A call holds its serving thread while PostgreSQL answers, so a server with
// one thread per core (serve's default) waits with its cores idle: on 3
// cores, 3 threads served a quarter of what 32 did. One thread for each
// client a server has in the two-server run leaves no client waiting for a
// thread: the server's cores are what bound it.
constexpr int ServingThreads = SmallPairs / 2;

// Server index on its own cores.
TServeLaunch LaunchOfServer(int index) {
    if (!Split()) return {};
    return {OnCores(Split()->Servers[index]), {"--threads", std::to_string(ServingThreads)}};
}

// The run's database, made and filled on first use; its cluster stops when
// the program ends, after the servers (made later, so ended first).
const std::string& Database() {
    static const std::unique_ptr<TPostgresCluster> cluster = TPostgresCluster::Start(LaunchOfPostgres());
    static const std::string uri = [] {
        const std::string name = cluster->CreateDatabase();
        BuildStore(cluster->Uri(name), BigAndSmallPairsLayout());
        cluster->Execute(name, "VACUUM ANALYZE");
        return cluster->Uri(name);
    }();
    return uri;
}

// Server 0 or 1 on the database, started and warmed up on first use.
TServeProcess& Server(int index) {
    static TServeProcess first(Database(), LaunchOfServer(0)), second(Database(), LaunchOfServer(1));
    [[maybe_unused]] static const bool warm = [] {
        for (TServeProcess* server : {&first, &second}) {
            auto connection = OpenConnection(server->Port());
            for (int i = 0; i < WarmUpCalls; ++i) GetPendencias(*connection, BigCompany, BigIe);
        }
        return true;
    }();
    return index == 0 ? first : second;
}

void BM_Postgres_BigPair_BareSelect(benchmark::State& state) {
    TBarePostgresSelect select(Database(), TBarePostgresSelect::TRows::Streamed);
    select.Run(BigCompany, BigIe);
    for (auto _ : state) benchmark::DoNotOptimize(select.Run(BigCompany, BigIe));
    state.SetItemsProcessed(state.iterations() * BigPairNotes);
}

// Not a goal: how much of the call is the packet, how much the wire.
void BM_Postgres_BigPair_GetPendenciasInProcess(benchmark::State& state) {
    CallInProcess(state, Database(), "getPendencias", {BigCompany, BigIe}, BigPairNotes);
}

// The goal's figure: loopback_per_bare_select; loopback_per_whole_select
// compares with the rows taken all at once.
void BM_Postgres_BigPair_GetPendenciasOverLoopback(benchmark::State& state) {
    TBarePostgresSelect select(Database(), TBarePostgresSelect::TRows::Streamed);
    TBarePostgresSelect whole(Database(), TBarePostgresSelect::TRows::Whole);
    auto connection = OpenConnection(Server(0).Port());
    select.Run(BigCompany, BigIe);
    whole.Run(BigCompany, BigIe);
    TPairedTiming timing({"loopback", "bare_select", "whole_select"});
    std::size_t bytes = 0;
    for (auto _ : state) {
        timing.Time(1, [&] { benchmark::DoNotOptimize(select.Run(BigCompany, BigIe)); });
        timing.Time(2, [&] { benchmark::DoNotOptimize(whole.Run(BigCompany, BigIe)); });
        state.SetIterationTime(timing.Time(0, [&] { bytes = GetPendencias(*connection, BigCompany, BigIe); }));
    }
    timing.Report(state);
    state.SetItemsProcessed(state.iterations() * BigPairNotes);
    state.counters["packet_bytes"] = static_cast<double>(bytes);
}

// The split as counters of the run (set once: the threads' counters add up).
void ReportSplit(benchmark::State& state) {
    if (state.thread_index() != 0 || !Split()) return;
    state.counters["server_cores"] = static_cast<double>(Split()->Servers[0].size());
    state.counters["server_threads"] = ServingThreads;
    state.counters["postgres_cores"] = static_cast<double>(Split()->Postgres.size());
    state.counters["client_cores"] = static_cast<double>(Split()->Clients.size());
}

// Each client on its own small pair, on server (its index % servers), on
// the clients' cores.
void SmallPairsOn(benchmark::State& state, int servers) {
    const std::optional<TThreadOnCores> pinned =
        Split() ? std::optional<TThreadOnCores>(std::in_place, Split()->Clients) : std::nullopt;
    auto connection = OpenConnection(Server(state.thread_index() % servers).Port());
    const std::string ie = SmallIe(state.thread_index() % SmallPairs);
    for (auto _ : state) benchmark::DoNotOptimize(GetPendencias(*connection, SmallCompany, ie));
    state.SetItemsProcessed(state.iterations());
    ReportSplit(state);
}

void BM_Postgres_SmallPairs_OneServer(benchmark::State& state) { SmallPairsOn(state, 1); }
void BM_Postgres_SmallPairs_TwoServers(benchmark::State& state) { SmallPairsOn(state, 2); }

}  // namespace

BENCHMARK(BM_Postgres_BigPair_BareSelect)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Postgres_BigPair_GetPendenciasInProcess)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Postgres_BigPair_GetPendenciasOverLoopback)
    ->Apply(MinMaxAggregates)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(4)
    ->UseManualTime()
    ->Repetitions(5);
BENCHMARK(BM_Postgres_SmallPairs_OneServer)->Threads(SmallPairs)->UseRealTime()->MinTime(3);
BENCHMARK(BM_Postgres_SmallPairs_TwoServers)->Threads(SmallPairs)->UseRealTime()->MinTime(3);

}  // namespace bench
