#pragma once
// How failed logins hold back further attempts, per login and per client
// address, so that guessing online gets nowhere while a real person, from a
// machine of their own, still gets in. Logic only: the caller gives the time
// and keeps it to one thread at a time (TLoginChecks does both).
//
// Each login (by its tag, LoginTag.h) and each address keeps a record of its
// failures. With f failures, the next attempt waits:
//   f < FreeFailures                 no wait
//   FreeFailures <= f < BlockAfter   1 s, doubling with each further failure, at most MaxDelay
//   f >= BlockAfter                  BlockFor: the login or address is blocked
// counted from the last failure. A record with no failure for ForgetAfter is
// forgotten. A success clears no failure: it neither proves the earlier
// failures were the owner's nor should it give guessing a fresh start.
//
// An attempt is refused, unchecked, while its address waits, or while its
// login waits, unless the login has succeeded from that address before (an
// allowance per known device, as OWASP's guidance on credential stuffing
// describes). So guessing from a new address for every guess gets a login's
// delays all the same, an attacker cannot lock a person out of a machine
// they have logged in from, and a person on a new machine waits out the
// delays of their login as the attacker does. Logins unknown to the store
// are counted like the others, so the answers never tell which logins exist.
//
// The checks that wait for their turn go in the order of Rank: first the
// logins from an address they have succeeded from, then the rest by the
// failures of their address and login, fewest first, so that guesses, which
// fail, fill only their own share of the checking.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace server {

struct TLoginThrottleSettings {
    unsigned FreeFailures = 5;
    unsigned BlockAfter = 20;
    std::chrono::seconds BlockFor{15 * 60};
    std::chrono::seconds ForgetAfter{60 * 60};
    // Records kept per kind (logins, addresses, pairs of login and address
    // that succeeded); past it the forgotten ones go, then the oldest.
    std::size_t MaxRecords = 100'000;
};

class TLoginThrottle {
public:
    using TClock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds MaxDelay{60};

    explicit TLoginThrottle(TLoginThrottleSettings settings) : settings_(settings) {}

    // The notice for an attempt refused now, naming the seconds to wait;
    // nullopt when it may be checked. addressShared: the address is a
    // balancer's, which the notice then names instead of "this computer".
    std::optional<std::string> Refusal(std::string_view loginTag, std::string_view address, TClock::time_point now,
                                       bool addressShared = false);
    // The order of an attempt's check among those waiting, lowest first: 0
    // for a login from an address it has succeeded from, otherwise 1 and the
    // failures of the address and of the login on record.
    unsigned Rank(std::string_view loginTag, std::string_view address, TClock::time_point now);
    // A check that found the password wrong; returns the log lines of the
    // blocks it began.
    std::vector<std::string> Failed(std::string_view loginTag, std::string_view address, TClock::time_point now);
    // A check that found the password right.
    void Succeeded(std::string_view loginTag, std::string_view address, TClock::time_point now);

private:
    struct TRecord {
        unsigned Failures = 0;
        TClock::time_point LastFailure;
        TClock::time_point Until;  // no attempt before this
    };
    using TRecords = std::unordered_map<std::string, TRecord>;

    // The record of key, nullptr when there is none or it is forgotten.
    const TRecord* Find(TRecords& records, std::string_view key, TClock::time_point now) const;
    // Counts a failure; the log line when it began a block.
    std::optional<std::string> Count(TRecords& records, const std::string& key, std::string_view name,
                                     TClock::time_point now);
    void MakeRoom(TRecords& records, TClock::time_point now);
    std::chrono::seconds Delay(unsigned failures) const;

    const TLoginThrottleSettings settings_;
    TRecords logins_;
    TRecords addresses_;
    // The last success of each login at each address, by "tag address".
    std::unordered_map<std::string, TClock::time_point> successes_;
};

}  // namespace server
