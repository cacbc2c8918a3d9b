// A closing-day morning against the real `pendencias-server serve` over TLS,
// its default transport, with its default settings: 200 desktops log in at
// the same moment with the right password, each its own operator from its
// own address (127.0.3.1 on), each hash of the default strength. A desktop
// answered "busy" asks again as ours does (after about 1, 2, 4 and 8 s).
// Beside it, in the same run, its references: one login alone on the quiet
// server, and the pure hashing time of the 200 checks, the same password
// checks run in this process on as many threads as the server checks
// passwords with (--login-threads, default) and at their nice value (on a
// machine busy with other work, the checking threads get the share of a
// nice 10 thread). One fresh server per repetition; the counters:
//   hashing_s        the 200 checks' pure hashing time, at the checking threads' nice
//   hashing_nice0_s  the same at nice 0, for comparison
//   last_login_s     when the last desktop was in, from the start
//   last_per_hashing their ratio (the aim: at most 1.5)
//   p95_login_s      when the 190th desktop was in
//   first_login_s    when the first desktop was in
//   quiet_login_ms   one login alone, before the morning
//   busy_answers     "busy" answers the desktops got (the aim: none)
//   logins_in        desktops in at the end (the aim: all 200)
//   failures         attempts that failed otherwise, each told on standard error
// The time is the last login's.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "BenchClients.h"
#include "TBenchTls.h"
#include "TServeProcess.h"
#include "TTempDir.h"
#include "auth/PasswordHashing.h"
#include "rpc/TLoginChecks.h"
#include "store/TStore.h"
#include "wire/RpcErrorCode.h"
#include "wire/RpcProtocol.h"

namespace bench {

namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

constexpr int Desktops = 200;
constexpr const char* MorningPassword = "bom-dia-fechamento";
constexpr std::array BusyPauses{1s, 2s, 4s, 8s};

double Seconds(TClock::duration time) { return std::chrono::duration<double>(time).count(); }

std::string OperatorOf(int k) { return "operador" + std::to_string(k); }
std::string DesktopAddress(int k) { return "127.0.3." + std::to_string(1 + k); }

// The operators, one per desktop, with one hash of the default strength
// (a salt shared among them costs each check the same).
std::filesystem::path MorningDatabase(const std::filesystem::path& folder, const server::TPasswordHash& hash) {
    const std::filesystem::path file = folder / "morning.db";
    server::TStore store({file, true});
    for (int k = 0; k <= Desktops; ++k) store.AddOperator({OperatorOf(k), hash, true, false});
    return file;
}

// The checks of Desktops logins' passwords on threads threads at nice,
// nothing else.
double PureHashingSeconds(const server::TPasswordHash& hash, unsigned threads, int nice) {
    std::atomic<int> next{0};
    const auto start = TClock::now();
    {
        std::vector<std::jthread> checkers;
        for (unsigned t = 0; t < threads; ++t)
            checkers.emplace_back([&] {
                ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), nice);
                while (next++ < Desktops)
                    if (!server::VerifyPassword(MorningPassword, hash)) std::fprintf(stderr, "the hash is wrong\n");
            });
    }
    return Seconds(TClock::now() - start);
}

bool IsBusy(const TRpcResponse& response) {
    return response.ErrorCode == static_cast<std::uint32_t>(TRpcErrorCode::LoginNotChecked) && response.Error &&
           *response.Error == RpcProtocol::LoginChecksBusyText;
}

struct TDesktop {
    TClock::duration In{};  // from the start, when it got in
    bool LoggedIn = false;
    int Busy = 0;
    int Failures = 0;
};

// One desktop's login, asked again after a busy answer as the platform's
// connection does.
TDesktop LogIn(int k, std::uint16_t port, const TBenchTls& tls, TClock::time_point start) {
    TDesktop desktop;
    for (std::size_t attempt = 0;; ++attempt) {
        try {
            const TRpcResponse response = TryLogin(DesktopAddress(k), port, OperatorOf(k), MorningPassword, &tls);
            if (!response.Error) {
                desktop.In = TClock::now() - start;
                desktop.LoggedIn = true;
                return desktop;
            }
            if (!IsBusy(response)) {
                std::fprintf(stderr, "desktop %d was refused: %s\n", k, response.Error->c_str());
                ++desktop.Failures;
                return desktop;
            }
            ++desktop.Busy;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "desktop %d: %s\n", k, e.what());
            ++desktop.Failures;
        }
        if (attempt == BusyPauses.size()) return desktop;
        std::this_thread::sleep_for(BusyPauses[attempt]);
    }
}

void BM_MorningLogins_200(benchmark::State& state) {
    for (auto _ : state) {
        try {
            const TTempDir folder("pm-morning-bench-");
            const TBenchTls tls(folder.Path());
            const server::TPasswordHash hash =
                server::HashPassword(MorningPassword, server::kDefaultPasswordIterations);
            TServeProcess server(MorningDatabase(folder.Path(), hash), {}, tls.Transport());

            const auto quietStart = TClock::now();
            if (TryLogin("127.0.2.1", server.Port(), OperatorOf(Desktops), MorningPassword, &tls).Error)
                throw std::runtime_error("no login on a quiet server");
            const double quietMs = Seconds(TClock::now() - quietStart) * 1000;
            const unsigned threads = server::TLoginChecksConfig{}.Threads;
            const double hashing = PureHashingSeconds(hash, threads, server::kLoginCheckNice);
            const double hashingNice0 = PureHashingSeconds(hash, threads, 0);

            std::vector<TDesktop> desktops(Desktops);
            std::latch ready(Desktops + 1);
            TClock::time_point start;
            {
                std::vector<std::jthread> threads;
                for (int k = 0; k < Desktops; ++k)
                    threads.emplace_back([&, k] {
                        ready.arrive_and_wait();
                        desktops[k] = LogIn(k, server.Port(), tls, start);
                    });
                start = TClock::now();
                ready.arrive_and_wait();
            }
            std::vector<double> ins;
            int busy = 0, failures = 0;
            for (const TDesktop& d : desktops) {
                busy += d.Busy;
                failures += d.Failures;
                if (d.LoggedIn) ins.push_back(Seconds(d.In));
            }
            std::sort(ins.begin(), ins.end());
            const int in = static_cast<int>(ins.size());
            const double last = in ? ins.back() : 0;
            // Stragglers apart from the rest point at a connection held up,
            // a late bulk at the checks' pace.
            if (in >= 3)
                std::fprintf(stderr, "the last three desktops in at %.2f, %.2f and %.2f s\n", ins[in - 3], ins[in - 2],
                             ins[in - 1]);
            // A long gap between two desktops in a row is a stall of the checks.
            for (int k = 1; k < in; ++k)
                if (ins[k] - ins[k - 1] > 1.0)
                    std::fprintf(stderr, "no desktop got in from %.2f to %.2f s (%d in before)\n", ins[k - 1], ins[k],
                                 k);
            state.SetIterationTime(last);
            state.counters["hashing_s"] = hashing;
            state.counters["hashing_nice0_s"] = hashingNice0;
            state.counters["last_login_s"] = last;
            state.counters["last_per_hashing"] = last / hashing;
            state.counters["p95_login_s"] = in ? ins[(ins.size() * 95 + 99) / 100 - 1] : 0;
            state.counters["first_login_s"] = in ? ins.front() : 0;
            state.counters["quiet_login_ms"] = quietMs;
            state.counters["busy_answers"] = busy;
            state.counters["logins_in"] = in;
            state.counters["failures"] = failures;
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
        }
    }
}

double Least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double Most(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

}  // namespace

BENCHMARK(BM_MorningLogins_200)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", Least)
    ->ComputeStatistics("max", Most)
    ->UseManualTime();

}  // namespace bench
