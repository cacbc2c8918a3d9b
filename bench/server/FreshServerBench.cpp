// The first getPendencias of 100,000 notes on a freshly started
// `pendencias-server serve`, beside the bare SELECT's first run in a freshly
// started process (bench_first_select), on the same database of 1,000,000
// notes. Starting the server, its handshake and the SELECT's process are
// outside the call's timing; the page cache holds the file for both, so
// "fresh" means a new process, not a cold disk.
#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "BenchClients.h"
#include "BenchDatabase.h"
#include "MillionNotesDatabase.h"
#include "PairedTiming.h"
#include "TChildProcess.h"
#include "TServeProcess.h"

namespace bench {

namespace {

using namespace std::chrono_literals;

// The milliseconds bench_first_select reports for its one run.
double FirstBareSelectSeconds() {
    TChildProcess select(PM_FIRST_SELECT_PROGRAM, {MillionNotesDatabase().string(), BigCompany, BigIe});
    const auto line = select.WaitForLine("first bare select:", 60s);
    if (!line || select.Wait(10s) != 0)
        throw std::runtime_error(std::string(PM_FIRST_SELECT_PROGRAM) + " failed: " + select.Err());
    return std::stod(line->substr(line->rfind(',') + 1)) / 1000.0;
}

void BM_FreshServer_FirstGetPendencias(benchmark::State& state) {
    TPairedTiming timing({"first_call", "first_bare_select", "second_call"});
    for (auto _ : state) {
        {
            TServeProcess server(MillionNotesDatabase());
            auto connection = OpenConnection(server.Port());
            state.SetIterationTime(timing.Time(0, [&] { GetPendencias(*connection, BigCompany, BigIe); }));
            timing.Time(2, [&] { GetPendencias(*connection, BigCompany, BigIe); });
        }
        timing.Add(1, FirstBareSelectSeconds());
    }
    timing.Report(state);
}

}  // namespace

BENCHMARK(BM_FreshServer_FirstGetPendencias)
    ->Apply(MinMaxAggregates)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();

}  // namespace bench
