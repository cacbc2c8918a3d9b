// What a login costs by its kind, with the default strength of password
// hashes (600,000 iterations): unknown, wrong password, disabled operator,
// and an operator still hashed at an older count (100,000), wrong and right.
// Each costs about the time of one hash at the current count, so timing tells
// none of them apart; the right password of an older hash costs that hash
// as well as its own (it is hashed again at the current count, once: the
// bench puts the older hash back before each login).
#include <benchmark/benchmark.h>

#include "TTempDir.h"
#include "auth/PasswordHashing.h"
#include "auth/TPasswordAuthenticator.h"
#include "store/TStore.h"

namespace bench {
namespace {

constexpr int OlderIterations = 100'000;

struct TLogins {
    TTempDir dir{"pm-login-timing-"};
    server::TStore store{{dir.Path() / "logins.db", true}};
    server::TPasswordAuthenticator auth{store};
    server::TPasswordHash older = server::HashPassword("older's secret", OlderIterations);

    TLogins() {
        store.AddOperator({"current", server::HashPassword("current's secret", server::kDefaultPasswordIterations),
                           true, true});
        store.AddOperator({"disabled", server::HashPassword("disabled's secret", server::kDefaultPasswordIterations),
                           true, true, false});
        store.AddOperator({"older", older, true, true});
    }
};

TLogins& Logins() {
    static TLogins logins;
    return logins;
}

void Login(benchmark::State& state, const char* login, const char* password, bool resetOlder) {
    TLogins& logins = Logins();
    for (auto _ : state) {
        if (resetOlder) {
            state.PauseTiming();
            logins.store.ReplacePasswordHash("older", logins.store.FindOperator("older")->Password, logins.older);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(logins.auth.Authenticate(login, password));
    }
}

BENCHMARK_CAPTURE(Login, unknown, "nobody", "a guess", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Login, wrong_password, "current", "a guess", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Login, disabled, "disabled", "disabled's secret", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Login, older_hash_wrong_password, "older", "a guess", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Login, right_password, "current", "current's secret", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Login, older_hash_right_password_rehashed, "older", "older's secret", true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench
