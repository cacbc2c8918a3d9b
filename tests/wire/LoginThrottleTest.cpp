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

TEST(TLoginThrottle, ABlockedLoginHoldsBackAddressesThatFailedButNotCleanOrKnownOnes) {
    TLoginThrottle throttle(Settings());
    // Ana's own machine: she got in, then mistyped once.
    throttle.Succeeded("#ana", "10.0.0.7", T0);
    // The first of five failures for this login. With the four below it reaches BlockAfter, while
    // each address stays at one failure, under FreeFailures.
    throttle.Failed("#ana", "10.0.0.7", T0);
    // One guess from each of four more addresses: none waits, the login is blocked.
    for (int i = 1; i <= 4; ++i) throttle.Failed("#ana", "10.0.0." + std::to_string(i), T0);
    // This address has one failure, too few for a wait of its own, but enough for the login's
    // block to apply to it: 600 - 1 = 599 s.
    EXPECT_EQ(throttle.Refusal("#ana", "10.0.0.1", T0 + 1s),
              "Houve logins recusados demais para este login. Tente de novo em 599 s.");
    EXPECT_EQ(throttle.Refusal("#ana", "10.0.9.9", T0 + 1s), std::nullopt) << "a clean address";
    EXPECT_EQ(throttle.Refusal("#ana", "10.0.0.7", T0 + 1s), std::nullopt) << "where ana logged in before";
    EXPECT_EQ(throttle.Refusal("#bia", "10.0.0.1", T0 + 1s), std::nullopt) << "another login";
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
    // The record lasts up to, but not including, ForgetAfter: 3599 s still counts all five, 3600 s
    // none.
    EXPECT_EQ(throttle.Failures("10.0.0.1", T0 + 3599s), 5u);
    EXPECT_EQ(throttle.Failures("10.0.0.1", T0 + 3600s), 0u);
    // Were the old five still counted, this sixth failure would return block lines.
    EXPECT_TRUE(throttle.Failed("#ana", "10.0.0.1", T0 + 3600s).empty()) << "counted afresh";
    // One failure on the new count is below FreeFailures, so there is no wait.
    EXPECT_EQ(throttle.Refusal("#ana", "10.0.0.1", T0 + 3600s), std::nullopt);
}

TEST(TLoginThrottle, KeepsAtMostMaxRecordsDroppingTheOldest) {
    TLoginThrottleSettings settings = Settings();
    // Three addresses fail under a cap of two. The failures are a second apart, so which record is
    // the oldest is never in doubt.
    settings.MaxRecords = 2;
    TLoginThrottle throttle(settings);
    throttle.Failed("#a", "10.0.0.1", T0);
    throttle.Failed("#b", "10.0.0.2", T0 + 1s);
    throttle.Failed("#c", "10.0.0.3", T0 + 2s);
    EXPECT_EQ(throttle.Failures("10.0.0.1", T0 + 2s), 0u);
    EXPECT_EQ(throttle.Failures("10.0.0.2", T0 + 2s), 1u);
    EXPECT_EQ(throttle.Failures("10.0.0.3", T0 + 2s), 1u);
}
