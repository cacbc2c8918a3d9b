// Online guessing against the real `pendencias-server serve`, with its
// default settings and the default strength of password hashes (600,000
// iterations, the cost that makes a flood of guesses dear): 700 connections
// guess at four logins (the operator's and three that do not exist), each
// connecting again as soon as it is answered, from 70 loopback addresses
// (BM_LoginFlood_700Connections) or from a new address for every guess, as a
// botnet or a host with a whole IPv6 network would
// (BM_LoginFlood_NewAddressPerGuess), over TLS, the server's default, and
// again over plain TCP (the _PlainTcp ones). The operator logs in from ten
// machines of their own before the flood, and during it from those. One run
// of about a minute each; the counters:
//   quiet_p99_ms         an open session's calls (getAbreTela) before the flood
//   warmup_p99_ms        the same calls in the flood's first WarmUp, while it meets the throttle
//   flood_p99_ms         the same calls after that
//   flood_p99_per_quiet  their ratio (the aim: at most 2)
//   login_max_s, login_mean_s  the operator's own login, from one of their
//                        machines in turn, after WarmUp (the aim: within 2 s)
//   logins_refused       how many of those did not get in, refused or failed (the aim: none)
//   guesses_per_s_per_login_after_20  guesses answered with "login or password
//                        refused", per second, at the most answered login,
//                        from its 20th such answer to the end (the aim: near zero)
//   steady_guesses_per_s_per_login    the same after WarmUp
//   flood_replies_per_s  the answers the flood got, of every kind
//   flood_errors         its attempts that failed otherwise (no answer, no connection)
// The time is the flood's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BenchClients.h"
#include "BenchDatabase.h"
#include "TBenchTls.h"
#include "TServeProcess.h"
#include "TTempDir.h"
#include "auth/PasswordHashing.h"
#include "store/TStore.h"
#include "wire/RpcErrorCode.h"
#include "wire/RpcProtocol.h"

namespace bench {

namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

constexpr int FloodConnections = 700;
constexpr int FloodAddresses = 70;  // 127.0.0.2 on
constexpr auto Quiet = 5s;
constexpr auto WarmUp = 15s;
constexpr auto Steady = 30s;
constexpr auto BetweenLogins = 3s;
constexpr int OperatorMachines = 10;  // 127.0.1.1 on
const std::vector<std::string> Targets = {Login, "admin", "maria", "suporte"};

double Seconds(TClock::duration time) { return std::chrono::duration<double>(time).count(); }

// Whether the operator's login from source got in; one that failed counts
// as refused, its reason on standard error, and the run goes on.
bool LoggedIn(const std::string& source, std::uint16_t port, const TBenchTls* tls) {
    try {
        if (const auto error = TryLogin(source, port, Login, Password, tls).Error) {
            std::fprintf(stderr, "the operator's login from %s was refused: %s\n", source.c_str(), error->c_str());
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the operator's login failed: %s\n", e.what());
        return false;
    }
}

// The bench operator, with a password hash of the default strength.
std::filesystem::path FloodDatabase(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / "flood.db";
    server::TStore store({file, true});
    store.AddOperator({Login, server::HashPassword(Password, server::kDefaultPasswordIterations), true, false});
    return file;
}

// The latencies of an open session's calls, one after the other, each with
// the moment it began.
class TSessionSampler {
public:
    TSessionSampler(std::uint16_t port, const TServerTrust& trust)
        : connection_(OpenConnection(port, trust)), thread_([this](std::stop_token stop) { Sample(stop); }) {}

    void Stop() {
        thread_.request_stop();
        thread_.join();
    }

    // The 99th percentile of the calls begun within [from, to), in ms.
    double P99Ms(TClock::time_point from, TClock::time_point to) const {
        std::vector<double> within;
        for (const auto& [began, ms] : samples_)
            if (began >= from && began < to) within.push_back(ms);
        if (within.empty()) return 0;
        std::sort(within.begin(), within.end());
        return within[(within.size() * 99 + 99) / 100 - 1];
    }

private:
    void Sample(std::stop_token stop) {
        while (!stop.stop_requested()) {
            const auto began = TClock::now();
            connection_->AppServer().Call("getAbreTela", {Login});
            samples_.emplace_back(began, Seconds(TClock::now() - began) * 1000);
        }
    }

    std::unique_ptr<TSocketConnection> connection_;
    std::vector<std::pair<TClock::time_point, double>> samples_;
    std::jthread thread_;
};

std::string OperatorMachine(int k) { return "127.0.1." + std::to_string(1 + k % OperatorMachines); }

// Where the guesses come from: FloodAddresses addresses, each connection
// keeping one, or a new address for every guess (127.16.0.1 on; Linux lets
// a client bind any address of 127.0.0.0/8).
enum class TSources { Fixed, NewPerGuess };

// The guessing connections, and when each guess of each login was answered.
class TFlood {
public:
    TFlood(std::uint16_t port, TSources sources, const TBenchTls* tls) : sources_(sources), tls_(tls) {
        for (int i = 0; i < FloodConnections; ++i)
            threads_.emplace_back([this, port, i](std::stop_token stop) {
                Guess(stop, port, "127.0.0." + std::to_string(2 + i % FloodAddresses), Targets[i % Targets.size()]);
            });
    }

    void Stop() {
        for (std::jthread& thread : threads_) thread.request_stop();
        threads_.clear();
    }

    // Guesses answered per second at the most answered login, from its
    // firstCounted-th answer (or from, whichever is later) to to.
    double GuessesPerSecond(std::size_t firstCounted, TClock::time_point from, TClock::time_point to) const {
        double most = 0;
        for (const auto& [login, times] : answered_) {
            if (times.size() < firstCounted) continue;
            const TClock::time_point start = std::max(from, times[firstCounted - 1]);
            const auto counted = std::count_if(times.begin(), times.end(), [&](auto t) { return t > start && t < to; });
            most = std::max(most, static_cast<double>(counted) / Seconds(to - start));
        }
        return most;
    }
    long Replies() const { return replies_; }
    long Errors() const { return errors_; }

private:
    std::string NewAddress() {
        const unsigned n = nextAddress_++;
        return "127." + std::to_string(16 + n / 65024 % 200) + "." + std::to_string(n / 254 % 256) + "." +
               std::to_string(1 + n % 254);
    }

    void Guess(std::stop_token stop, std::uint16_t port, const std::string& fixed, const std::string& login) {
        for (long n = 0; !stop.stop_requested(); ++n) {
            try {
                const std::string source = sources_ == TSources::Fixed ? fixed : NewAddress();
                const TRpcResponse response = TryLogin(source, port, login, "palpite-" + std::to_string(n), tls_);
                ++replies_;
                if (response.ErrorCode == static_cast<std::uint32_t>(TRpcErrorCode::LoginRefused)) {
                    const std::lock_guard lock(mutex_);
                    answered_[login].push_back(TClock::now());
                }
            } catch (const std::exception&) {
                ++errors_;
                std::this_thread::sleep_for(10ms);
            }
        }
    }

    const TSources sources_;
    const TBenchTls* const tls_;  // null: plain TCP
    std::atomic<unsigned> nextAddress_{0};
    std::mutex mutex_;
    std::map<std::string, std::vector<TClock::time_point>> answered_;
    std::atomic<long> replies_{0};
    std::atomic<long> errors_{0};
    std::vector<std::jthread> threads_;
};

enum class TTransport { Tls, PlainTcp };

void RunFlood(benchmark::State& state, TSources sources, TTransport transport) {
    for (auto _ : state) {
        try {
            const TTempDir folder("pm-flood-bench-");
            std::optional<TBenchTls> tls;
            if (transport == TTransport::Tls) tls.emplace(folder.Path());
            const TBenchTls* const over = tls ? &*tls : nullptr;
            TServeProcess server(FloodDatabase(folder.Path()), {}, tls ? tls->Transport() : TServeTransport{});
            TSessionSampler session(server.Port(), tls ? tls->Trust() : TServerTrust::Plain());
            for (int k = 0; k < OperatorMachines; ++k)
                if (!LoggedIn(OperatorMachine(k), server.Port(), over))
                    throw std::runtime_error("no login on a quiet server");
            const auto quietStart = TClock::now();
            std::this_thread::sleep_for(Quiet);

            const auto floodStart = TClock::now();
            TFlood flood(server.Port(), sources, over);
            std::this_thread::sleep_for(WarmUp);
            const auto steadyStart = TClock::now();
            std::vector<double> logins;
            int refused = 0;
            for (int k = 1; TClock::now() < steadyStart + Steady; ++k) {
                const auto began = TClock::now();
                if (!LoggedIn(OperatorMachine(k), server.Port(), over)) ++refused;
                logins.push_back(Seconds(TClock::now() - began));
                std::this_thread::sleep_until(began + BetweenLogins);
            }
            const auto floodEnd = TClock::now();
            flood.Stop();
            session.Stop();

            const double quiet = session.P99Ms(quietStart, floodStart);
            const double loaded = session.P99Ms(steadyStart, floodEnd);
            state.SetIterationTime(Seconds(floodEnd - floodStart));
            state.counters["quiet_p99_ms"] = quiet;
            state.counters["warmup_p99_ms"] = session.P99Ms(floodStart, steadyStart);
            state.counters["flood_p99_ms"] = loaded;
            state.counters["flood_p99_per_quiet"] = loaded / quiet;
            state.counters["login_max_s"] = *std::max_element(logins.begin(), logins.end());
            state.counters["login_mean_s"] =
                std::accumulate(logins.begin(), logins.end(), 0.0) / static_cast<double>(logins.size());
            state.counters["logins_refused"] = refused;
            state.counters["guesses_per_s_per_login_after_20"] = flood.GuessesPerSecond(20, floodStart, floodEnd);
            state.counters["steady_guesses_per_s_per_login"] = flood.GuessesPerSecond(1, steadyStart, floodEnd);
            state.counters["flood_replies_per_s"] =
                static_cast<double>(flood.Replies()) / Seconds(floodEnd - floodStart);
            state.counters["flood_errors"] = static_cast<double>(flood.Errors());
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
        }
    }
}

}  // namespace

void BM_LoginFlood_700Connections(benchmark::State& state) { RunFlood(state, TSources::Fixed, TTransport::Tls); }
void BM_LoginFlood_NewAddressPerGuess(benchmark::State& state) {
    RunFlood(state, TSources::NewPerGuess, TTransport::Tls);
}
void BM_LoginFlood_700Connections_PlainTcp(benchmark::State& state) {
    RunFlood(state, TSources::Fixed, TTransport::PlainTcp);
}
void BM_LoginFlood_NewAddressPerGuess_PlainTcp(benchmark::State& state) {
    RunFlood(state, TSources::NewPerGuess, TTransport::PlainTcp);
}

BENCHMARK(BM_LoginFlood_700Connections)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_LoginFlood_NewAddressPerGuess)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_LoginFlood_700Connections_PlainTcp)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_LoginFlood_NewAddressPerGuess_PlainTcp)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

}  // namespace bench
