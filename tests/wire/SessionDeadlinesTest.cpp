// A session's time limits on a clock of the test's own, and the watch on
// what the kernel still holds of a reply, over a kernel count the test sets.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "rpc/TSessionDeadlines.h"

using server::TSessionDeadlines;
using TWait = TSessionDeadlines::TWait;
using std::chrono::milliseconds;

namespace {

// Limits unlike each other, so that a wait given another's limit shows.
server::TRpcServerConfig DistinctLimits() {
    server::TRpcServerConfig config;
    config.HandshakeTimeout = milliseconds(700);
    config.IdleTimeout = milliseconds(5000);
    config.StallTimeout = milliseconds(300);
    config.ReplyMemoryWait = milliseconds(2000);
    return config;
}

struct TSession {
    server::TRpcServerConfig config = DistinctLimits();
    TSessionDeadlines::TClock::time_point now{};
    std::size_t inKernel = 0;
    std::size_t looks = 0;  // at the kernel's count
    TSessionDeadlines deadlines{config,
                                [this] {
                                    ++looks;
                                    return inKernel;
                                },
                                [this] { return now; }};

    void Pass(milliseconds time) { now += time; }
};

}  // namespace

TEST(TSessionDeadlines, EachWaitPassesAtItsOwnLimitAndSaysSo) {
    struct Case {
        TWait Wait;
        milliseconds Limit;
        const char* Reason;
    } cases[] = {
        {TWait::Handshake, milliseconds(700), "no handshake within 700 ms"},
        {TWait::NextRequest, milliseconds(5000), "idle for 5000 ms"},
        {TWait::RestOfRequest, milliseconds(300), "the client stalled in the middle of a message for 300 ms"},
        {TWait::ClientReading, milliseconds(300), "the client did not read its reply for 300 ms"},
        {TWait::Lingering, TSessionDeadlines::LingerTime, "after its last reply"},
        {TWait::ReplyMemory, milliseconds(2000),
         "no room for its reply in the server's memory for replies within 2000 ms; try again later"},
    };
    for (const Case& c : cases) {
        TSession session;
        session.deadlines.Await(c.Wait);
        session.Pass(c.Limit - milliseconds(1));
        EXPECT_EQ(session.deadlines.Tick(), TWait::Nothing) << c.Reason;
        session.Pass(milliseconds(1));
        EXPECT_EQ(session.deadlines.Tick(), c.Wait) << c.Reason;
        EXPECT_EQ(session.deadlines.Limit(c.Wait), c.Limit) << c.Reason;
        EXPECT_EQ(session.deadlines.Reason(c.Wait), c.Reason);
    }
}

// Awaited again at three quarters of its limit: a limit that moves on
// progress passes a limit after the progress, the handshake's still a limit
// after the connection began.
TEST(TSessionDeadlines, ALimitAwaitedAgainMovesButTheHandshakesHolds) {
    struct Case {
        TWait Wait;
        bool Moves;
    } cases[] = {
        {TWait::Handshake, false},    {TWait::NextRequest, true}, {TWait::RestOfRequest, true},
        {TWait::ClientReading, true}, {TWait::ReplyMemory, true},
    };
    for (const Case& c : cases) {
        TSession session;
        const milliseconds limit = session.deadlines.Limit(c.Wait);
        session.deadlines.Await(c.Wait);
        session.Pass(limit * 3 / 4);
        session.deadlines.Await(c.Wait);
        session.Pass(limit / 4);
        EXPECT_EQ(session.deadlines.Tick(), c.Moves ? TWait::Nothing : c.Wait) << session.deadlines.Reason(c.Wait);
        session.Pass(limit * 3 / 4);
        EXPECT_EQ(session.deadlines.Tick(), c.Wait) << session.deadlines.Reason(c.Wait);
    }
}

TEST(TSessionDeadlines, NothingAwaitedNeverPassesAndEndsTheWaitBefore) {
    TSession session;
    session.deadlines.Await(TWait::Handshake);
    session.deadlines.Await(TWait::Nothing);
    session.Pass(std::chrono::hours(24 * 365));
    EXPECT_EQ(session.deadlines.Tick(), TWait::Nothing);
    EXPECT_EQ(session.deadlines.Waiting(), TWait::Nothing);
}

// After a reply's last byte went to the kernel, with the idle limit running
// (far longer than the stall limit of 300 ms): the count the kernel gives
// at each look, 100 ms apart, and the first look at which the client counts
// as not reading (-1: none). The write itself does not look: its count is
// the first look's.
TEST(TSessionDeadlines, AReplyTheKernelStillHoldsIsUnreadUntilItsCountGoesDown) {
    struct Case {
        const char* Name;
        std::vector<std::size_t> Looks;
        int StalledAt;
    } cases[] = {
        {"taken at once", {0, 4096, 4096, 4096, 4096}, -1},  // later bytes are another write's
        {"held, never moving", {4096, 4096, 4096, 4096}, 2},
        {"going down, then held", {4096, 2048, 2048, 2048, 2048, 2048}, 4},
        {"drained in the end", {4096, 1024, 1024, 0, 0, 0, 0}, -1},
        {"half gone by the first look, then held", {2048, 2048, 2048, 2048}, 2},
    };
    for (const Case& c : cases) {
        TSession session;
        session.deadlines.Await(TWait::NextRequest);
        session.inKernel = 4096;
        session.deadlines.ReplyWritten();
        EXPECT_EQ(session.looks, 0u) << c.Name << ": the write looked at the kernel";
        int stalledAt = -1;
        for (std::size_t look = 0; look < c.Looks.size() && stalledAt < 0; ++look) {
            session.Pass(milliseconds(100));
            session.inKernel = c.Looks[look];
            if (session.deadlines.Tick() == TWait::ClientReading) stalledAt = static_cast<int>(look);
        }
        EXPECT_EQ(stalledAt, c.StalledAt) << c.Name;
    }
}

// A write that waits for room in a full send buffer: the client taking
// bytes, however slowly, keeps it going; a client that stops is cut one
// limit after its last bytes.
TEST(TSessionDeadlines, AWriteWaitingForRoomLastsWhileTheClientTakesBytes) {
    struct Case {
        const char* Name;
        std::vector<std::size_t> Looks;  // the kernel's count, one look every 100 ms
        int StalledAt;                   // -1: never
    } cases[] = {
        {"taking a little at every look", {8000, 7990, 7980, 7970, 7960, 7950, 7940, 7930}, -1},
        {"taking every other look", {8000, 8000, 7990, 7990, 7980, 7980, 7970, 7970}, -1},
        {"stops", {8000, 7990, 7990, 7990, 7990}, 4},
        {"never takes", {8000, 8000, 8000, 8000}, 2},
        {"more written, then nothing taken", {8000, 9000, 9000, 9000, 9000}, 2},
    };
    for (const Case& c : cases) {
        TSession session;
        session.inKernel = 8000;
        session.deadlines.Await(TWait::ClientReading);
        int stalledAt = -1;
        for (std::size_t look = 0; look < c.Looks.size() && stalledAt < 0; ++look) {
            session.Pass(milliseconds(100));
            session.inKernel = c.Looks[look];
            if (session.deadlines.Tick() == TWait::ClientReading) stalledAt = static_cast<int>(look);
        }
        EXPECT_EQ(stalledAt, c.StalledAt) << c.Name;
    }
}

// Bytes written after the reply (the next reply, or the parts of the next
// call's packet) fill the kernel's count again, though the client took the
// last reply: their own writes are watched instead.
TEST(TSessionDeadlines, WritingAgainEndsTheKernelsWatch) {
    TSession session;
    session.inKernel = 4096;
    session.deadlines.ReplyWritten();
    session.deadlines.Writing();
    session.deadlines.Await(TWait::Nothing);
    session.inKernel = 65536;
    for (int look = 0; look < 10; ++look) {
        session.Pass(milliseconds(100));
        EXPECT_EQ(session.deadlines.Tick(), TWait::Nothing) << "look " << look;
    }
}

TEST(TSessionDeadlines, TicksAtAQuarterOfTheShortestLimitWithinAMillisecondAndASecond) {
    struct Case {
        milliseconds Stall;
        milliseconds Tick;
    } cases[] = {
        {milliseconds(300), milliseconds(75)},
        {milliseconds(30000), milliseconds(175)},  // the handshake's 700 ms is the shortest then
        {milliseconds(2), milliseconds(1)},
    };
    for (const Case& c : cases) {
        TSession session;
        session.config.StallTimeout = c.Stall;
        EXPECT_EQ(session.deadlines.TickPeriod(), c.Tick) << c.Stall.count();
    }
}

TEST(TSessionDeadlines, ASocketThatCannotBeLookedAtHoldsNothing) { EXPECT_EQ(server::KernelQueuedBytes(-1), 0u); }
