// The server's log under a connection hammer: 64 threads connect to the
// real `pendencias-server serve` from 250 loopback addresses, send four
// bytes no frame begins with and reset, as fast as they can, for a minute;
// meanwhile a guesser makes audit lines at a steady pace (with
// --login-block-after 1 every wrong guess, each from an address of its own,
// blocks its login and its address: two audit lines). A quiet reference
// first, in the same run. The counters:
//   quiet_log_bytes_per_s   the log's growth before the hammer
//   log_bytes_per_60s       its growth under the hammer, per 60 s (the aim: at most 1 MB)
//   log_lines_per_s         the lines written under the hammer, per second
//   connections_per_s       the hammer's connections
//   audit_lines_logged      the log's "auditoria:" lines of the period
//   audit_lines_stored      the store's audit trail
//   audit_lines_missing     lines of the trail the log lacks (the aim: none)
//   guesses                 the guesser's answered guesses
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "BenchClients.h"
#include "BenchDatabase.h"
#include "TServeProcess.h"
#include "TTempDir.h"
#include "auth/PasswordHashing.h"
#include "store/TStore.h"

namespace bench {

namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

constexpr int HammerThreads = 64;
constexpr int HammerAddresses = 250;  // 127.0.3.1 on
constexpr auto Quiet = 5s;
constexpr auto Hammer = 60s;
constexpr auto BetweenGuesses = 200ms;

double Seconds(TClock::duration time) { return std::chrono::duration<double>(time).count(); }

std::uintmax_t SizeOf(const std::filesystem::path& file) {
    std::error_code ignored;
    const auto size = std::filesystem::file_size(file, ignored);
    return ignored ? 0 : size;
}

std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::filesystem::path HammerDatabase(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / "hammer.db";
    server::TStore store({file, true});
    store.SetPasswordIterations(server::kMinPasswordIterations);
    store.AddOperator({Login, server::HashPassword(Password, server::kMinPasswordIterations), true, false});
    return file;
}

// Serve with its standard error in log, with blocks after one failure.
TServeLaunch LoggingTo(const std::filesystem::path& log) {
    return {{"/bin/sh", "-c", "exec \"$@\" 2>>" + log.string(), "sh"}, {"--login-block-after", "1"}};
}

class THammer {
public:
    explicit THammer(std::uint16_t port) {
        for (int i = 0; i < HammerThreads; ++i)
            threads_.emplace_back([this, port, i](std::stop_token stop) {
                for (int n = i; !stop.stop_requested(); n += HammerThreads) {
                    try {
                        ConnectAndDrop("127.0.3." + std::to_string(1 + n % HammerAddresses), port);
                        ++connections_;
                    } catch (const std::exception&) {
                        std::this_thread::sleep_for(1ms);
                    }
                }
            });
    }
    void Stop() { threads_.clear(); }
    long Connections() const { return connections_; }

private:
    std::atomic<long> connections_{0};
    std::vector<std::jthread> threads_;
};

// Wrong guesses at logins of no operator, each login and address new.
class TGuesser {
public:
    explicit TGuesser(std::uint16_t port)
        : thread_([this, port](std::stop_token stop) {
              for (int n = 0; !stop.stop_requested(); ++n) {
                  try {
                      TryLogin("127.0." + std::to_string(4 + n / 250) + "." + std::to_string(1 + n % 250), port,
                               "fantasma-" + std::to_string(n), "palpite");
                      ++guesses_;
                  } catch (const std::exception&) {
                  }
                  std::this_thread::sleep_for(BetweenGuesses);
              }
          }) {}
    void Stop() {
        thread_.request_stop();
        thread_.join();
    }
    long Guesses() const { return guesses_; }

private:
    std::atomic<long> guesses_{0};
    std::jthread thread_;
};

void BM_LogUnderConnectionHammer(benchmark::State& state) {
    for (auto _ : state) {
        try {
            const TTempDir folder("pm-log-flood-bench-");
            const std::filesystem::path log = folder.Path() / "serve.log";
            const std::filesystem::path database = HammerDatabase(folder.Path());
            std::uintmax_t quietBytes = 0, hammerBytes = 0;
            std::size_t hammerLines = 0;
            long connections = 0, guesses = 0;
            TClock::duration hammered{};
            {
                TServeProcess server(database, LoggingTo(log));
                const std::uintmax_t started = SizeOf(log);
                std::this_thread::sleep_for(Quiet);
                quietBytes = SizeOf(log) - started;
                const std::size_t linesBefore = Lines(log).size();
                const std::uintmax_t before = SizeOf(log);
                const auto hammerStart = TClock::now();
                TGuesser guesser(server.Port());
                THammer hammer(server.Port());
                std::this_thread::sleep_for(Hammer);
                hammer.Stop();
                guesser.Stop();
                hammered = TClock::now() - hammerStart;
                std::this_thread::sleep_for(1500ms);  // the interval's summaries
                hammerBytes = SizeOf(log) - before;
                hammerLines = Lines(log).size() - linesBefore;
                connections = hammer.Connections();
                guesses = guesser.Guesses();
            }
            std::set<std::string> logged;
            for (const std::string& line : Lines(log))
                if (const auto at = line.find(" auditoria: "); at != std::string::npos)
                    logged.insert(line.substr(at + 12));
            const auto stored = server::TStore({database, false}).AuditTrail({});
            const auto missing = std::count_if(stored.begin(), stored.end(),
                                               [&](const server::TAuditRecord& r) { return !logged.contains(r.What); });
            state.SetIterationTime(Seconds(hammered));
            state.counters["quiet_log_bytes_per_s"] = static_cast<double>(quietBytes) / Seconds(Quiet);
            state.counters["log_bytes_per_60s"] = static_cast<double>(hammerBytes) * 60 / Seconds(hammered);
            state.counters["log_lines_per_s"] = static_cast<double>(hammerLines) / Seconds(hammered);
            state.counters["connections_per_s"] = static_cast<double>(connections) / Seconds(hammered);
            state.counters["audit_lines_logged"] = static_cast<double>(logged.size());
            state.counters["audit_lines_stored"] = static_cast<double>(stored.size());
            state.counters["audit_lines_missing"] = static_cast<double>(missing);
            state.counters["guesses"] = static_cast<double>(guesses);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
        }
    }
}

}  // namespace

BENCHMARK(BM_LogUnderConnectionHammer)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

}  // namespace bench
