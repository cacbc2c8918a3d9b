#pragma once
// What keeps a flood of lines (a connection hammer, a client that fails the
// same way a thousand times a second) from drowning the log and, behind it,
// the journal's own rate limit, which would then drop the audit lines too.
//
// Lines are grouped by kind: the line with every quoted text and every word
// that holds a digit (addresses, ports, counts, keys) taken out, so that
// "rpc 10.0.0.7:51234: closed (timeout)" and "rpc 10.0.0.9:40000: closed
// (timeout)" are one kind. Within an interval (10 s) the first few lines of
// a kind are written and the rest counted; and every line is paid for from a
// bucket of bytes that refills at the ceiling's rate, so that however many
// kinds a flood brings, the log grows by about the ceiling a second. When
// the interval ends, one line per kind says how many were left out and
// shows the last, and one more says what the ceiling left out; these are
// paid for too (the bucket may go below zero), so the next interval writes
// less. Nothing here is for the audit trail, which is never summarised nor
// dropped (AuditLog.h).
//
// Not safe for threads: Log.cpp calls it under its lock.
#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace server {

class TLogFloodGuard {
public:
    using TClock = std::chrono::steady_clock;
    struct TLimits {
        std::chrono::seconds Interval{10};
        int LinesPerKind = 5;
        double BytesPerSecond = 12 * 1024;
        double Burst = 32 * 1024;
        std::size_t Kinds = 256;  // beyond it, new kinds count as one
    };

    TLogFloodGuard(TLimits limits, TClock::time_point now);

    // What to write now, in order: the summaries of an interval that has
    // ended, then line itself when it is let through.
    std::vector<std::string> Admit(std::string_view line, TClock::time_point now);
    // The summaries of an interval that has ended, for a quiet moment when
    // no line comes to carry them.
    std::vector<std::string> Due(TClock::time_point now);

    // The kind of a line, as above.
    static std::string KindOf(std::string_view line);

private:
    struct TKindCount {
        int Lines = 0;
        long long LeftOut = 0;
        std::string Last;
    };

    void Refill(TClock::time_point now);
    void Summarise(std::vector<std::string>& out);

    TLimits limits_;
    TClock::time_point intervalStart_, refilledAt_;
    double bytes_;
    std::map<std::string, TKindCount, std::less<>> kinds_;
    long long overCeilingLines_ = 0, overCeilingBytes_ = 0;
};

}  // namespace server
