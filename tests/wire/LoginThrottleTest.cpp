// The throttle of failed logins, on a clock of the test's: the waits each
// failure brings, who a waiting login holds back, blocks logged, records
// forgotten and bounded.
#include <gtest/gtest.h>

#include "rpc/TLoginThrottle.h"

using namespace std::chrono_literals;
using server::TLoginThrottle;
using server::TLoginThrottleSettings;

namespace {

// A fixed instant, distinct from a default-constructed time_point. The tests add to it instead of
// sleeping, so limits can be tried to the exact second.
const TLoginThrottle::TClock::time_point T0 = TLoginThrottle::TClock::time_point{} + 24h;

// With these values the first failure is free, the second brings a wait of 1 s, the wait doubles
// with the third and fourth, and the fifth blocks for 600 s.
TLoginThrottleSettings Settings() {
    TLoginThrottleSettings settings;
    settings.FreeFailures = 2;
    settings.BlockAfter = 5;
    settings.BlockFor = 600s;
    settings.ForgetAfter = 3600s;
    return settings;
}

}  // namespace

TEST(TLoginThrottle, WaitsGrowWithEachFailureUpToABlock) {
    const struct {
        unsigned Failures;
        std::optional<std::string> Notice;  // for the next attempt, at once
    } cases[] = {
        {1, std::nullopt},
        {2, "Houve logins recusados demais vindos deste computador. Tente de novo em 1 s."},
        {3, "Houve logins recusados demais vindos deste computador. Tente de novo em 2 s."},
        {4, "Houve logins recusados demais vindos deste computador. Tente de novo em 4 s."},
        {5, "Houve logins recusados demais vindos deste computador. Tente de novo em 600 s."},
    };
    TLoginThrottle throttle(Settings());
    // Kept across the cases, as is the throttle: each row adds one failure to those before it.
    unsigned failures = 0;
    for (const auto& c : cases) {
        // Each failure at another login: only the address counts them all.
        while (failures < c.Failures) throttle.Failed("#login" + std::to_string(failures++), "10.0.0.1", T0);
        EXPECT_EQ(throttle.Refusal("#other", "10.0.0.1", T0), c.Notice) << c.Failures << " failures";
    }
    // The block runs from the last failure, at T0: 600 - 599 leaves 1 s. At exactly 600 s it is
    // over.
    EXPECT_EQ(throttle.Refusal("#other", "10.0.0.1", T0 + 599s),
              "Houve logins recusados demais vindos deste computador. Tente de novo em 1 s.");
    EXPECT_EQ(throttle.Refusal("#other", "10.0.0.1", T0 + 600s), std::nullopt);
    EXPECT_EQ(throttle.Refusal("#other", "10.0.0.2", T0), std::nullopt) << "another address";
}

// Guessing from a new address for every guess meets the login's delays all
// the same; the owner still gets in from where she has logged in before.
TEST(TLoginThrottle, AWaitingLoginHoldsBackEveryAddressButTheOnesItSucceededFrom) {
    TLoginThrottle throttle(Settings());
    // Ana's own machine: she got in, then mistyped once.
    throttle.Succeeded("#ana", "10.0.0.7", T0);
    throttle.Failed("#ana", "10.0.0.7", T0);
    EXPECT_EQ(throttle.Refusal("#ana", "10.0.9.9", T0), std::nullopt) << "one failure is free";
    // One guess from each of four more addresses: none waits, the login is blocked.
    for (int i = 1; i <= 4; ++i) throttle.Failed("#ana", "10.0.0." + std::to_string(i), T0);
    for (const char* address : {"10.0.0.1", "10.0.9.9"})
        EXPECT_EQ(throttle.Refusal("#ana", address, T0 + 1s),
                  "Houve logins recusados demais para este login. Tente de novo em 599 s.")
            << address;
    EXPECT_EQ(throttle.Refusal("#ana", "10.0.0.7", T0 + 1s), std::nullopt) << "where ana logged in before";
    EXPECT_EQ(throttle.Refusal("#bia", "10.0.9.9", T0 + 1s), std::nullopt) << "another login";
}

// Who is checked first among those waiting: the known, then the clean.
TEST(TLoginThrottle, RanksKnownPairsFirstThenByTheFailuresOfAddressAndLogin) {
    TLoginThrottle throttle(Settings());
    throttle.Succeeded("#ana", "10.0.0.7", T0);
    throttle.Failed("#ana", "10.0.0.7", T0);
    throttle.Failed("#bia", "10.0.0.66", T0);
    throttle.Failed("#cid", "10.0.0.66", T0);
    const struct {
        const char* Login;
        const char* Address;
        unsigned Rank;
    } cases[] = {
        {"#ana", "10.0.0.7", 0},   // known, though a failure is on record
        {"#dan", "10.0.9.9", 1},   // clean
        {"#ana", "10.0.9.9", 2},   // her login failed once
        {"#dan", "10.0.0.7", 2},   // the address failed once
        {"#dan", "10.0.0.66", 3},  // the address failed twice
        {"#bia", "10.0.0.66", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Login) + " at " + c.Address);
        EXPECT_EQ(throttle.Rank(c.Login, c.Address, T0), c.Rank);
    }
}

TEST(TLoginThrottle, EachBlockIsLoggedOnceByTagAndAddress) {
    TLoginThrottle throttle(Settings());
    // Waits have begun by the second failure, but only a block returns lines to log.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(throttle.Failed("#ana", "10.0.0.1", T0).empty());
    EXPECT_EQ(throttle.Failed("#ana", "10.0.0.1", T0),
              (std::vector<std::string>{"login #ana blocked for 600 s after 5 failed logins",
                                        "address 10.0.0.1 blocked for 600 s after 5 failed logins"}));
    EXPECT_TRUE(throttle.Failed("#ana", "10.0.0.2", T0 + 1s).empty()) << "the block goes on, longer";
    // Both blocks are over by now, but the counts live on until ForgetAfter, so a single failure
    // blocks again: the seventh for the login, the sixth for the address, which did not make the
    // one at T0 + 1 s.
    EXPECT_EQ(throttle.Failed("#ana", "10.0.0.1", T0 + 700s),
              (std::vector<std::string>{"login #ana blocked for 600 s after 7 failed logins",
                                        "address 10.0.0.1 blocked for 600 s after 6 failed logins"}));
}

TEST(TLoginThrottle, FailuresAreForgottenAfterAQuietTime) {
    TLoginThrottle throttle(Settings());
    for (int i = 0; i < 5; ++i) throttle.Failed("#ana", "10.0.0.1", T0);
    EXPECT_EQ(throttle.Rank("#other", "10.0.0.1", T0 + 3599s), 6u);
    EXPECT_EQ(throttle.Rank("#other", "10.0.0.1", T0 + 3600s), 1u);
    EXPECT_TRUE(throttle.Failed("#ana", "10.0.0.1", T0 + 3600s).empty()) << "counted afresh";
    EXPECT_EQ(throttle.Refusal("#ana", "10.0.0.1", T0 + 3600s), std::nullopt);
}

TEST(TLoginThrottle, KeepsAtMostMaxRecordsDroppingTheOldest) {
    TLoginThrottleSettings settings = Settings();
    settings.MaxRecords = 2;
    TLoginThrottle throttle(settings);
    throttle.Failed("#a", "10.0.0.1", T0);
    throttle.Failed("#b", "10.0.0.2", T0 + 1s);
    throttle.Failed("#c", "10.0.0.3", T0 + 2s);
    // Each rank counts the address's failures (the logins are forgotten alike).
    EXPECT_EQ(throttle.Rank("#z", "10.0.0.1", T0 + 2s), 1u);
    EXPECT_EQ(throttle.Rank("#z", "10.0.0.2", T0 + 2s), 2u);
    EXPECT_EQ(throttle.Rank("#z", "10.0.0.3", T0 + 2s), 2u);
}
