/*
 * Decides which lines reach the log by two tests, a count per kind of line and a bucket of bytes.
 * Admit first calls Due, which refills the bucket and, once the interval is over, turns the counts
 * into summaries and clears them; only then is the new line counted and paid for. Time comes in
 * only as the now argument, which should not go backwards between calls.
 */
#include "TLogFloodGuard.h"

#include <algorithm>

#include "LogMessages.h"

namespace server {

namespace {

bool HasDigit(std::string_view word) {
    return std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A quoted text runs to the next quote. Escaped keeps a quote inside a text
// as it is, so such a text ends early here: that may part two lines of one
// kind, never join lines of two.
std::size_t QuotedEnd(std::string_view line, std::size_t open) {
    const std::size_t close = line.find('"', open + 1);
    return close == std::string_view::npos ? line.size() : close + 1;
}

}  // namespace

TLogFloodGuard::TLogFloodGuard(TLimits limits, TClock::time_point now)
    : limits_(limits), intervalStart_(now), refilledAt_(now), bytes_(limits.Burst) {}

// Each pass consumes at least one character, a space included, so the loop ends. `nota "12 a"
// falhou 3x` gives `nota "" falhou #`: the quoted text goes whole, the digit-bearing word becomes
// #, and the spaces stay.
std::string TLogFloodGuard::KindOf(std::string_view line) {
    std::string kind;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == '"') {
            kind += "\"\"";
            i = QuotedEnd(line, i);
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '"') ++end;
        const std::string_view word = line.substr(i, end - i);
        kind += HasDigit(word) ? std::string_view("#") : word;
        if (end < line.size() && line[end] == ' ') {
            kind += ' ';
            ++end;
        }
        i = end;
    }
    return kind;
}

void TLogFloodGuard::Refill(TClock::time_point now) {
    const std::chrono::duration<double> passed = now - refilledAt_;
    // Capped at Burst, so a long quiet spell saves up no more than that. A bucket below zero
    // climbs back at the same rate.
    bytes_ = std::min(limits_.Burst, bytes_ + passed.count() * limits_.BytesPerSecond);
    refilledAt_ = now;
}

void TLogFloodGuard::Summarise(std::vector<std::string>& out) {
    const std::string seconds = std::to_string(limits_.Interval.count());
    for (const auto& [kind, count] : kinds_)
        if (count.LeftOut > 0)
            out.push_back(Message<TLogText::Repeated>(std::to_string(count.LeftOut), seconds, count.Last));
    if (overCeilingLines_ > 0)
        out.push_back(Message<TLogText::OverCeiling>(std::to_string(overCeilingLines_),
                                                     std::to_string(overCeilingBytes_), seconds,
                                                     std::to_string(static_cast<long long>(limits_.BytesPerSecond))));
    // Charges everything in out, so out must come in empty, as Due passes it. With 100 bytes left
    // and summaries of 300, the bucket stands at -200, and lines are refused until the refill
    // covers that debt and their own size.
    for (const std::string& summary : out) bytes_ -= static_cast<double>(summary.size() + 1);
    kinds_.clear();
    overCeilingLines_ = overCeilingBytes_ = 0;
}

std::vector<std::string> TLogFloodGuard::Due(TClock::time_point now) {
    std::vector<std::string> out;
    // Refilled before the early return because Admit relies on this call for an up-to-date bucket,
    // also in the middle of an interval.
    Refill(now);
    if (now - intervalStart_ < limits_.Interval) return out;
    Summarise(out);
    intervalStart_ = now;
    return out;
}

std::vector<std::string> TLogFloodGuard::Admit(std::string_view line, TClock::time_point now) {
    std::vector<std::string> out = Due(now);
    std::string kind = KindOf(line);
    // Keeps the map bounded in a flood of ever-new kinds: with 256 held, an unknown kind is
    // counted under the empty key, while known kinds keep their own counts.
    if (kinds_.size() >= limits_.Kinds && kinds_.find(kind) == kinds_.end()) kind.clear();
    TKindCount& count = kinds_[kind];
    // With LinesPerKind 5 the sixth line is the first left out. It returns before the bucket is
    // touched, so repeated lines use up no bytes.
    if (++count.Lines > limits_.LinesPerKind) {
        ++count.LeftOut;
        count.Last = line;
        return out;
    }
    const double size = static_cast<double>(line.size() + 1);
    // A line refused here has already counted towards its kind, but shows up in the ceiling's
    // summary and not in the kind's. The extra byte in size is the newline.
    if (bytes_ < size) {
        ++overCeilingLines_;
        overCeilingBytes_ += static_cast<long long>(size);
        return out;
    }
    bytes_ -= size;
    out.emplace_back(line);
    return out;
}

}  // namespace server
