// The memory of the real `pendencias-server serve` process, as the kernel
// counts it (VmRSS, and VmHWM for the peak), around bursts of big replies
// from clients in this process, over 127.0.0.1. Each benchmark starts a
// server of its own on a database in a temporary folder (a pair of 100,000
// notes and one of 30,000), runs one burst, and reports in MiB:
//   rss_start_MiB     resident once the server listens, before the burst
//   rss_after_1s_MiB  resident one second after the burst ended
//   peak_MiB          the most resident since the server started (VmHWM)
// The time is the burst's wall time. The first burst of slow readers also
// reports its reference, the bound it is held to, in the same run:
//   bound_peak_MiB    the budget and 64 MiB over it
//   busy_calls        calls answered busy (no room for the reply in time)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <latch>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BenchClients.h"
#include "BenchDatabase.h"
#include "ProcessMemory.h"
#include "TServeProcess.h"
#include "TTempDir.h"

namespace bench {

namespace {

using namespace std::chrono_literals;

constexpr auto Settle = 1s;        // after a burst, before its figure
constexpr auto UnreadHold = 3s;    // how long non-readers keep their sockets
constexpr auto SampleEvery = 5ms;  // of the resident size during a burst
constexpr int UnreadClients = 60;
constexpr int ConcurrentReplies = 24;

const std::filesystem::path& Database() {
    static const TTempDir folder("pm-memory-bench-");
    static const std::filesystem::path file = PreparedDatabase(folder.Path(), BigAndMidPairsLayout());
    return file;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// clients connections at once, each making callsEach calls one after the
// other, all let go together. Throws the first failure's text.
void RunClients(std::uint16_t port, int clients, int callsEach, const std::string& ie) {
    std::latch ready(clients);
    std::mutex failureMutex;
    std::optional<std::string> failure;
    std::vector<std::jthread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&] {
            bool arrived = false;
            try {
                auto connection = OpenConnection(port);
                arrived = true;
                ready.arrive_and_wait();
                for (int i = 0; i < callsEach; ++i) GetPendencias(*connection, BigCompany, ie);
            } catch (const std::exception& e) {
                if (!arrived) ready.count_down();  // the others must not wait for this one
                std::lock_guard lock(failureMutex);
                if (!failure) failure = e.what();
            }
        });
    }
    threads.clear();
    if (failure) throw std::runtime_error(*failure);
}

// The highest resident size seen while it runs.
class TResidentSampler {
public:
    explicit TResidentSampler(pid_t pid)
        : thread_([this, pid](std::stop_token stop) {
              try {
                  while (!stop.stop_requested()) {
                      const double resident = MemoryOf(pid).ResidentMiB;
                      if (resident > highest_) highest_ = resident;
                      std::this_thread::sleep_for(SampleEvery);
                  }
              } catch (const std::runtime_error&) {
                  // The server has ended; the burst's clients report that.
              }
          }) {}
    double Highest() {
        thread_.request_stop();
        thread_.join();
        return highest_;
    }

private:
    std::atomic<double> highest_{0};
    std::jthread thread_;
};

// Runs burst on a fresh server and reports the counters above; burst may
// add counters of its own, and a failure it throws skips the benchmark.
template <class F>
void MeasureBurst(benchmark::State& state, F&& burst, const TServeLaunch& launch = {}) {
    for (auto _ : state) {
        try {
            TServeProcess server(Database(), launch);
            state.counters["rss_start_MiB"] = MemoryOf(server.Pid()).ResidentMiB;
            const auto start = std::chrono::steady_clock::now();
            burst(server);
            state.SetIterationTime(SecondsSince(start));
            std::this_thread::sleep_for(Settle);
            const TProcessMemory after = MemoryOf(server.Pid());
            state.counters["rss_after_1s_MiB"] = after.ResidentMiB;
            state.counters["peak_MiB"] = after.PeakMiB;
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
    }
}

void BM_Memory_10SequentialCalls(benchmark::State& state) {
    MeasureBurst(state, [](TServeProcess& server) { RunClients(server.Port(), 1, 10, BigIe); });
}

void BM_Memory_8ClientsBy3Calls(benchmark::State& state) {
    MeasureBurst(state, [](TServeProcess& server) { RunClients(server.Port(), 8, 3, BigIe); });
}

// Clients that ask for 30,000 notes and never read the reply: the server
// holds what it could not send. rss_held_MiB is taken at the end of the
// hold, before the sockets close; then a reading client must still be served.
void BM_Memory_60UnreadReplies(benchmark::State& state) {
    MeasureBurst(state, [&](TServeProcess& server) {
        {
            std::vector<std::unique_ptr<TUnreadRequest>> unread;
            for (int i = 0; i < UnreadClients; ++i)
                unread.push_back(std::make_unique<TUnreadRequest>(server.Port(), BigCompany, MidIe));
            std::this_thread::sleep_for(UnreadHold);
            state.counters["rss_held_MiB"] = MemoryOf(server.Pid()).ResidentMiB;
        }
        RunClients(server.Port(), 1, 1, MidIe);
    });
}

// peak_sampled_MiB: the highest resident size seen every 5 ms during the burst.
void BM_Memory_24ConcurrentReplies(benchmark::State& state) {
    MeasureBurst(state, [&](TServeProcess& server) {
        TResidentSampler sampler(server.Pid());
        RunClients(server.Port(), ConcurrentReplies, 1, BigIe);
        state.counters["peak_sampled_MiB"] = sampler.Highest();
    });
}

// SlowReaders clients ask at once, on a fresh server, for the list of
// 100,000 notes and read it slowly (some 25 MB/s each). Arguments: 1 for
// streamed packets (0: whole packets), and the budget in MiB (0: the default).
constexpr int SlowReaders = 100;
constexpr int DefaultBudgetMiB = 256;

void BM_Memory_FirstBurstOfSlowReaders(benchmark::State& state) {
    const bool streamed = state.range(0) != 0;
    const int budgetMiB = static_cast<int>(state.range(1));
    TServeLaunch launch;
    if (budgetMiB) launch.Options = {"--reply-memory-mib", std::to_string(budgetMiB)};
    std::atomic<int> busy{0};
    MeasureBurst(
        state,
        [&](TServeProcess& server) {
            std::vector<std::unique_ptr<TSlowReader>> readers;
            for (int i = 0; i < SlowReaders; ++i)
                readers.push_back(std::make_unique<TSlowReader>(server.Port(), TSlowReader::TPace{}));
            std::latch go(SlowReaders);
            std::mutex failureMutex;
            std::optional<std::string> failure;
            {
                std::vector<std::jthread> threads;
                for (auto& reader : readers)
                    threads.emplace_back([&, &reader = *reader] {
                        go.arrive_and_wait();
                        try {
                            if (reader.Read(BigCompany, BigIe, streamed).Busy) ++busy;
                        } catch (const std::exception& e) {
                            std::lock_guard lock(failureMutex);
                            if (!failure) failure = e.what();
                        }
                    });
            }
            if (failure) throw std::runtime_error(*failure);
        },
        launch);
    state.counters["busy_calls"] = busy.load();
    state.counters["bound_peak_MiB"] = (budgetMiB ? budgetMiB : DefaultBudgetMiB) + 64;
}

}  // namespace

BENCHMARK(BM_Memory_FirstBurstOfSlowReaders)
    ->ArgNames({"streamed", "budget_MiB"})
    ->ArgsProduct({{0, 1}, {0, 64}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true)
    ->UseManualTime();
BENCHMARK(BM_Memory_10SequentialCalls)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_Memory_8ClientsBy3Calls)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_Memory_60UnreadReplies)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_Memory_24ConcurrentReplies)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace bench
