#pragma once
// The time limits of one connection (TRpcSession), and the check that its
// client still reads what it was sent. A deadline is a plain value that
// Await sets and Tick compares with the clock: the many changes of a busy
// connection cost no timer operations, and the session's one ticker calls
// Tick every TickPeriod().
//
// Our choices where callers may wonder:
// - One wait runs at a time. Await replaces it and starts its limit from
//   now, so a wait awaited again on each sign of progress (the next piece
//   of a message, the next bytes of a reply taken) has its limit move with
//   it. The handshake is the exception: awaited again while it runs, its
//   limit still counts from the first time, whatever came in meanwhile.
// - Tick reports what passed and acts on nothing: the running wait whose
//   limit has passed, else TWait::ClientReading when the kernel's watch (below)
//   finds the client stalled, else TWait::Nothing. What passed stays the
//   running wait; the caller closes the connection, or awaits something else.
//   TickPeriod is a quarter of the shortest limit, at most a second, so a
//   limit passes at most a quarter late.
// - A reply is read once the client has taken its last byte, not when the
//   kernel has taken it: a reply that fits in the socket's send buffer is
//   written at once yet may never reach the client. So from ReplyWritten on,
//   while the kernel holds bytes for the peer (not sent yet, or sent and not
//   acknowledged: SIOCOUTQ), and that count has not gone down for
//   StallTimeout, the client counts as not reading its reply, whatever wait
//   runs meanwhile. The count is looked at on each Tick, never on the write
//   itself: a reply the client takes at once, as most are, costs no look
//   (a system call) when the next request comes before the Tick. Writing ends the
//   watch, for the kernel's count then mixes in what is being written, whose
//   own progress is awaited instead (TWait::ClientReading, on each write).
// - A look at the kernel that fails counts as nothing held: a connection is
//   never cut on a guess.
//
// Threads: none of its own and no lock; one thread at a time (the session's
// loop) calls everything. The clock and the kernel's count are given, so
// that tests run on a clock of their own.
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "TRpcServer.h"

namespace server {

class TSessionDeadlines {
public:
    using TClock = std::chrono::steady_clock;
    using TNow = std::function<TClock::time_point()>;
    // The bytes the kernel holds for the peer.
    using TKernelQueue = std::function<std::size_t()>;

    // What the running deadline waits for, named by Reason when it passes.
    enum class TWait { Nothing, Handshake, NextRequest, RestOfRequest, ClientReading, Lingering, ReplyMemory };

    // After a refusal the client may still be sending; reading that off for
    // a moment lets the refusal reach it instead of being lost in a reset.
    static constexpr std::chrono::milliseconds LingerTime{1000};

    // config's limits are read when used: it outlives the deadlines.
    TSessionDeadlines(const TRpcServerConfig& config, TKernelQueue queued, TNow now = &TClock::now);

    void Await(TWait wait);
    TWait Waiting() const { return waiting_; }
    // TWait::Nothing has none: the longest there is.
    std::chrono::milliseconds Limit(TWait wait) const;
    // For the log, with the limit in milliseconds.
    std::string Reason(TWait wait) const;
    TWait Tick();
    std::chrono::milliseconds TickPeriod() const;

    // Bytes are on their way to the client again: ends the kernel's watch.
    void Writing();
    // The last byte of a reply is written to the kernel: the watch starts.
    void ReplyWritten();

private:
    bool StalledInKernel();
    // TWait::ClientReading's limit starts again when the count went down.
    void FollowWrite();

    const TRpcServerConfig& config_;
    const TKernelQueue queued_;
    const TNow now_;
    TWait waiting_ = TWait::Nothing;
    TClock::time_point deadline_ = TClock::time_point::max();
    // Of the last reply, whether it is watched, what the kernel still held
    // at the last look, and when that last went down (at first, the write).
    static constexpr std::size_t NotLookedAt = static_cast<std::size_t>(-1);
    bool watching_ = false;
    std::size_t inKernel_ = NotLookedAt;
    TClock::time_point kernelMoved_;
    // While a write waits: the kernel's count at the last look.
    std::size_t writeLastSeen_ = NotLookedAt;
};

// What the kernel holds for the peer of socket (a TCP socket's descriptor),
// as TSessionDeadlines counts it; nothing when the look fails (a closed
// socket's -1 included).
std::size_t KernelQueuedBytes(int socket);

}  // namespace server
