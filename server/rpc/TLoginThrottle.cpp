/*
 * Turns the history of failed logins into waits, blocks and ranks. Failed raises one counter for
 * the login and one for the address and sets the time until which each must wait; Refusal and Rank
 * read those records, together with the pairs of login and address that have succeeded. Records
 * expire lazily: a lookup ignores an old one, which stays in its map until it is counted again or
 * room is needed.
 */
#include "TLoginThrottle.h"

#include <algorithm>

#include "contract/ServerMessages.h"

namespace server {

namespace {

template <auto Whose>
std::string RetryNotice(TLoginThrottle::TClock::duration wait) {
    // Rounded up, so a wait of 1.2 s is announced as 2 and a client that obeys does not return too
    // early.
    return Message<Whose>(std::to_string(std::chrono::ceil<std::chrono::seconds>(wait).count()));
}

std::string PairOf(std::string_view loginTag, std::string_view address) {
    return std::string(loginTag) + " " + std::string(address);
}

}  // namespace

std::optional<std::string> TLoginThrottle::Refusal(std::string_view loginTag, std::string_view address,
                                                   TClock::time_point now, bool addressShared) {
    // The address is tested first and without regard to earlier successes: a known pair lifts the
    // login's wait, not the address's.
    const TRecord* from = Find(addresses_, address, now);
    if (from && now < from->Until)
        return addressShared ? RetryNotice<TServerText::ThrottledBalancer>(from->Until - now)
                             : RetryNotice<TServerText::ThrottledAddress>(from->Until - now);
    const TRecord* of = Find(logins_, loginTag, now);
    if (of && now < of->Until && !successes_.contains(PairOf(loginTag, address)))
        return RetryNotice<TServerText::ThrottledLogin>(of->Until - now);
    return std::nullopt;
}

unsigned TLoginThrottle::Rank(std::string_view loginTag, std::string_view address, TClock::time_point now) {
    if (successes_.contains(PairOf(loginTag, address))) return 0;
    const TRecord* from = Find(addresses_, address, now);
    const TRecord* of = Find(logins_, loginTag, now);
    // The 1 keeps even a login without failures behind known pairs; 3 failures of the address and
    // 2 of the login give 6.
    return 1 + (from ? from->Failures : 0) + (of ? of->Failures : 0);
}

void TLoginThrottle::Succeeded(std::string_view loginTag, std::string_view address, TClock::time_point now) {
    std::string pair = PairOf(loginTag, address);
    // Only a new pair needs room; the one whose last success is oldest goes.
    if (successes_.size() >= settings_.MaxRecords && !successes_.contains(pair))
        successes_.erase(std::min_element(successes_.begin(), successes_.end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; }));
    successes_[std::move(pair)] = now;
}

std::vector<std::string> TLoginThrottle::Failed(std::string_view loginTag, std::string_view address,
                                                TClock::time_point now) {
    std::vector<std::string> blocks;
    // Both counters are raised by each failure, so a single one can begin two blocks and return
    // two lines.
    if (auto line = Count(logins_, std::string(loginTag), "login " + std::string(loginTag), now))
        blocks.push_back(std::move(*line));
    if (auto line = Count(addresses_, std::string(address), "address " + std::string(address), now))
        blocks.push_back(std::move(*line));
    return blocks;
}

const TLoginThrottle::TRecord* TLoginThrottle::Find(TRecords& records, std::string_view key,
                                                    TClock::time_point now) const {
    const auto found = records.find(std::string(key));
    if (found == records.end() || now - found->second.LastFailure >= settings_.ForgetAfter) return nullptr;
    return &found->second;
}

std::optional<std::string> TLoginThrottle::Count(TRecords& records, const std::string& key, std::string_view name,
                                                 TClock::time_point now) {
    // An expired record restarts from zero in place, so room is made only for a key the map does
    // not hold.
    if (!Find(records, key, now)) {
        if (records.size() >= settings_.MaxRecords && !records.contains(key)) MakeRoom(records, now);
        records[key] = {};
    }
    TRecord& record = records[key];
    // Read before the record changes. A failure can arrive during a block, from a check already
    // running or from a known pair; it extends the block without another log line.
    const bool wasBlocked = record.Failures >= settings_.BlockAfter && now < record.Until;
    ++record.Failures;
    record.LastFailure = now;
    record.Until = now + Delay(record.Failures);
    // Once a block has run out, the next failure begins a new one and is logged again, as the
    // count is still past the limit.
    if (wasBlocked || record.Failures < settings_.BlockAfter) return std::nullopt;
    return std::string(name) + " blocked for " + std::to_string(settings_.BlockFor.count()) + " s after " +
           std::to_string(record.Failures) + " failed logins";
}

void TLoginThrottle::MakeRoom(TRecords& records, TClock::time_point now) {
    std::erase_if(records, [&](const auto& entry) { return now - entry.second.LastFailure >= settings_.ForgetAfter; });
    // Dropping expired records may be enough; otherwise one eviction suffices, since the caller
    // adds a single record.
    if (records.size() < settings_.MaxRecords) return;
    const auto oldest = std::min_element(records.begin(), records.end(), [](const auto& a, const auto& b) {
        return a.second.LastFailure < b.second.LastFailure;
    });
    records.erase(oldest);
}

std::chrono::seconds TLoginThrottle::Delay(unsigned failures) const {
    // Tested first, so blocking wins even when BlockAfter is not above FreeFailures.
    if (failures >= settings_.BlockAfter) return settings_.BlockFor;
    if (failures < settings_.FreeFailures) return std::chrono::seconds(0);
    // The first wait is 1 s, even with no free failures; 2^6 s is past
    // MaxDelay already, so the shift never overflows.
    const unsigned doublings = std::min(failures - std::max(settings_.FreeFailures, 1u), 6u);
    // With the defaults, 5 failures give 1 s, 6 give 2 s and 10 give 32 s; 11 would give 64 s and
    // are held to 60. A shorter BlockFor caps these waits too.
    return std::min({std::chrono::seconds(1LL << doublings), MaxDelay, settings_.BlockFor});
}

}  // namespace server
