// What of a flood of lines the log writes: a few of each kind per interval,
// a ceiling of bytes a second, and a summary of the rest when the interval
// ends.
#include <gtest/gtest.h>

#include <numeric>

#include "log/TLogFloodGuard.h"

using namespace server;
using namespace std::chrono_literals;

namespace {

using TClock = TLogFloodGuard::TClock;
// Moments are handed to the guard as offsets from this fixed start, so ten or twenty seconds of
// log traffic pass without the tests waiting for them.
const TClock::time_point kStart{};

// Adds one to the length of each line, as for its line break, so the sum can be held against a
// ceiling given in bytes.
std::size_t Bytes(const std::vector<std::string>& lines) {
    return std::accumulate(lines.begin(), lines.end(), std::size_t{0},
                           [](std::size_t sum, const std::string& line) { return sum + line.size() + 1; });
}

void Append(std::vector<std::string>& to, std::vector<std::string> lines) {
    to.insert(to.end(), lines.begin(), lines.end());
}

}  // namespace

TEST(LogFloodGuard, LinesThatDifferInTheirValuesAloneAreOneKind) {
    const struct {
        const char* A;
        const char* B;
        bool Same;
    } cases[] = {
        {"rpc 10.0.0.7:51234: closed (timeout)", "rpc 10.0.0.9:40000: closed (timeout)", true},
        {"rpc [::1]:5000: closed (timeout)", "rpc [2001:db8::7]:5000: closed (timeout)", true},
        {R"(rpc 1.2.3.4:5: "getPendencias" declined: x)", R"(rpc 1.2.3.4:6: "x y \x22 z" declined: x)", true},
        {"rpc login tag 3f2a blocked for 60 s after 10 failed logins",
         "rpc login tag 99bc blocked for 60 s after 11 failed logins", true},
        {"rpc 1.2.3.4:5: closed (timeout)", "rpc 1.2.3.4:5: closed (peer closed)", false},
        {"rpc 1.2.3.4:5: connected", "dfe 1.2.3.4:5: connected", false},
        {R"(rpc "unterminated)", R"(rpc "other)", true},
        {"", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TLogFloodGuard::KindOf(c.A) == TLogFloodGuard::KindOf(c.B), c.Same)
            << c.A << " | " << c.B << ": " << TLogFloodGuard::KindOf(c.A) << " | " << TLogFloodGuard::KindOf(c.B);
}

TEST(LogFloodGuard, AFloodOfOneKindWritesAFewLinesAndThenHowManyWereLeftOut) {
    TLogFloodGuard guard({}, kStart);
    std::vector<std::string> written;
    // The thousand lines come 5 ms apart and end at 4.995 s, inside the first ten-second interval.
    // Their addresses repeat after 250, yet all of them count as one kind.
    for (int i = 0; i < 1000; ++i)
        Append(written,
               guard.Admit("rpc 10.0.0." + std::to_string(i % 250) + ":4000: closed (timeout)", kStart + i * 5ms));
    Append(written, guard.Admit("rpc serving", kStart + 5s));
    // Five lines of the flood and "rpc serving", a kind of its own that the flood does not hold
    // back. That leaves 1000 - 5 = 995 for the summary.
    ASSERT_EQ(written.size(), 6u);
    EXPECT_TRUE(guard.Due(kStart + 9s).empty()) << "no summary before the interval ends";
    const auto summaries = guard.Due(kStart + 10s);
    ASSERT_EQ(summaries.size(), 1u);
    // The summary quotes the last line left out: i = 999 gives 999 % 250 = 249.
    EXPECT_EQ(summaries[0],
              "995 linha(s) como esta não escrita(s) nos últimos 10 s: rpc 10.0.0.249:4000: closed (timeout)");
    EXPECT_TRUE(guard.Due(kStart + 11s).empty()) << "the counts start again";
    Append(written, guard.Admit("rpc 10.0.0.1:4000: closed (timeout)", kStart + 11s));
    EXPECT_EQ(written.back(), "rpc 10.0.0.1:4000: closed (timeout)") << "a new interval writes the kind again";
}

TEST(LogFloodGuard, ManyKindsAtOnceStayUnderTheCeilingAndTheSummaryTellsWhatItLeftOut) {
    TLogFloodGuard::TLimits limits;
    limits.BytesPerSecond = 1000;
    limits.Burst = 2000;
    TLogFloodGuard guard(limits, kStart);
    std::vector<std::string> written;
    // Words without digits make each line a kind of its own.
    for (int i = 0; i < 20'000; ++i) {
        std::string word;
        // Writes i in base 26 with the lowest digit first, so no two values share a word: 25 gives
        // "z", 26 gives "ab". The test for an empty word lets 0 give "a".
        for (int n = i; n > 0 || word.empty(); n /= 26) word += static_cast<char>('a' + n % 26);
        // A thousand lines a second, each of more than 35 bytes, ask for over thirty times the
        // ceiling.
        Append(written, guard.Admit("rpc failure kind " + word + " of a hostile peer", kStart + i * 1ms));
    }
    Append(written, guard.Due(kStart + 20s));
    // Twenty seconds at 1000 bytes a second, the burst and the summaries.
    EXPECT_LE(Bytes(written), 20'000u + 2000u + 2 * 512u);
    ASSERT_FALSE(written.empty());
    EXPECT_NE(written.back().find("o log passou do limite de 1000 bytes por segundo"), std::string::npos)
        << written.back();
}

TEST(LogFloodGuard, KindsBeyondTheCapCountAsOne) {
    TLogFloodGuard::TLimits limits;
    limits.Kinds = 3;
    limits.LinesPerKind = 1;
    TLogFloodGuard guard(limits, kStart);
    std::vector<std::string> written;
    // With room for three kinds, "a", "b" and "c" take a place each. From "d" on the lines share
    // one more kind, whose single line "d" uses up, so "e" and "f" are counted and the summary
    // quotes "f".
    for (const char* line : {"a", "b", "c", "d", "e", "f"}) Append(written, guard.Admit(line, kStart));
    EXPECT_EQ(written, (std::vector<std::string>{"a", "b", "c", "d"}));
    const auto summaries = guard.Due(kStart + 10s);
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0], "2 linha(s) como esta não escrita(s) nos últimos 10 s: f");
}
