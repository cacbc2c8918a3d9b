/*
 * Decides when a connection has waited too long, by two measures that Tick compares with the
 * current time. One is the deadline set by Await, which FollowWrite pushes back while a write
 * drains; the other runs from ReplyWritten until the kernel's count reaches zero or Writing ends
 * it, whatever Await is set to meanwhile. Nothing here sets a timer, so a limit passes unnoticed
 * until the caller's next Tick.
 */
#include "TSessionDeadlines.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <algorithm>

namespace server {

TSessionDeadlines::TSessionDeadlines(const TRpcServerConfig& config, TKernelQueue queued, TNow now)
    : config_(config), queued_(std::move(queued)), now_(std::move(now)) {}

void TSessionDeadlines::Await(TWait wait) {
    if (wait == TWait::Handshake && waiting_ == TWait::Handshake) return;
    waiting_ = wait;
    // Nothing is set apart because adding its limit, the largest count of milliseconds, to the
    // current time would overflow.
    deadline_ = wait == TWait::Nothing ? TClock::time_point::max() : now_() + Limit(wait);
    if (wait == TWait::ClientReading) writeLastSeen_ = NotLookedAt;
}

std::chrono::milliseconds TSessionDeadlines::Limit(TWait wait) const {
    switch (wait) {
        case TWait::Handshake: return config_.HandshakeTimeout;
        case TWait::NextRequest: return config_.IdleTimeout;
        case TWait::RestOfRequest:
        case TWait::ClientReading: return config_.StallTimeout;
        case TWait::Lingering: return LingerTime;
        case TWait::ReplyMemory: return config_.ReplyMemoryWait;
        case TWait::Nothing: break;
    }
    return std::chrono::milliseconds::max();
}

std::string TSessionDeadlines::Reason(TWait wait) const {
    const std::string limit = std::to_string(Limit(wait).count()) + " ms";
    switch (wait) {
        case TWait::Handshake: return "no handshake within " + limit;
        case TWait::NextRequest: return "idle for " + limit;
        case TWait::RestOfRequest: return "the client stalled in the middle of a message for " + limit;
        case TWait::ClientReading: return "the client did not read its reply for " + limit;
        case TWait::Lingering: return "after its last reply";
        case TWait::ReplyMemory:
            return "no room for its reply in the server's memory for replies within " + limit + "; try again later";
        case TWait::Nothing: break;
    }
    return "no reason";
}

TSessionDeadlines::TWait TSessionDeadlines::Tick() {
    // Done before the comparison, so that bytes taken since the last Tick move the deadline before
    // it is judged.
    if (waiting_ == TWait::ClientReading) FollowWrite();
    if (now_() >= deadline_) return waiting_;
    if (StalledInKernel()) return TWait::ClientReading;
    return TWait::Nothing;
}

std::chrono::milliseconds TSessionDeadlines::TickPeriod() const {
    const auto shortest = std::min({config_.HandshakeTimeout, config_.IdleTimeout, config_.StallTimeout,
                                    config_.ReplyMemoryWait, LingerTime});
    // LingerTime is among the limits, so the period is at most 250 ms; a limit under 4 ms divides
    // to 0 and is raised to 1.
    return std::clamp(shortest / 4, std::chrono::milliseconds(1), std::chrono::milliseconds(1000));
}

// The first look of a write sets where it starts from: a write costs no
// look at the kernel's count of its own.
void TSessionDeadlines::FollowWrite() {
    const std::size_t queued = queued_();
    // Counts of 500 then 300 restart the limit; 300 then 400 do not, but 400 becomes the mark for
    // the next look.
    if (writeLastSeen_ != NotLookedAt && queued < writeLastSeen_) deadline_ = now_() + config_.StallTimeout;
    writeLastSeen_ = queued;
}

void TSessionDeadlines::Writing() { watching_ = false; }

void TSessionDeadlines::ReplyWritten() {
    watching_ = true;
    inKernel_ = NotLookedAt;
    kernelMoved_ = now_();
}

// The first look finds what the write left less what has gone since: the
// watch still counts from the write.
bool TSessionDeadlines::StalledInKernel() {
    if (!watching_) return false;
    const std::size_t queued = queued_();
    if (queued == 0) {
        watching_ = false;
        return false;
    }
    // NotLookedAt is the largest size_t, so the first look lands here and records its count
    // without moving the time. With a StallTimeout of 30 s, 800 bytes found at each look are
    // reported 30 s after the write, not after the first look.
    if (queued < inKernel_) {
        if (inKernel_ != NotLookedAt) kernelMoved_ = now_();
        inKernel_ = queued;
    }
    return now_() - kernelMoved_ >= config_.StallTimeout;
}

// SIOCOUTQ counts what is not sent yet and what is sent and not acknowledged.
std::size_t KernelQueuedBytes(int socket) {
    int queued = 0;
    if (::ioctl(socket, SIOCOUTQ, &queued) != 0 || queued < 0) return 0;
    return static_cast<std::size_t>(queued);
}

}  // namespace server
