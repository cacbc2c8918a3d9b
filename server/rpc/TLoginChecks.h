#pragma once
// The password checks of the front end (the handshake, $login, $authorize)
// on threads of their own, so that hashing, slow on purpose, never runs on
// the threads that serve open sessions and a flood of logins cannot slow
// those down.
//
// A check is submitted with what to call once it is decided, on one of
// Threads threads. Logins pass the throttle (TLoginThrottle) twice: when they
// come, so that a refused one takes no room, and when their turn comes, so
// that the outcomes decided meanwhile count. The queue holds at most
// QueueLength checks and takes them in the order of TLoginThrottle::Rank
// (logins from an address they have succeeded from, then by the failures of
// address and login, fewest first), in the order they came among equals: a
// real user waits for the checks already running and those of other real
// users, not for those of a flood. A login waits for its turn rather than
// being answered busy: the queue has room for the logins of a whole office
// at once (QueueLength), and a check waits up to MaxWait, longer than the
// checking threads take for all of them. Only when it is full is the check
// of the worst rank (the latest among equals) turned away as busy, the one
// that came unless another ranks worse; so is a check that waited MaxWait
// without its turn. Busy counts as no failure. Whatever is not checked,
// throttled or busy, is answered after Pause, on a thread of its own: a
// client that tries again at once cannot make the server answer it in a loop.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TLoginThrottle.h"
#include "contract/TAuthenticator.h"
#include "wire/RpcErrorCode.h"

namespace server {

// The nice value of the checking threads: below the threads that serve
// sessions, so that where cores are few a flood of logins still leaves them
// theirs (Linux sets nice per thread).
inline constexpr int kLoginCheckNice = 10;

struct TLoginChecksConfig {
    unsigned Threads = 2;
    // Two hundred desktops logging in at once, with room to spare; at 0.12 s
    // a check on two threads, the last of them waits some 12 s.
    std::size_t QueueLength = 1024;  // at least 1
    std::chrono::milliseconds MaxWait{30000};
    std::chrono::milliseconds Pause{1000};
    TLoginThrottleSettings Throttle;
};

// A check of a password: of a login (the handshake, $login), or, with a
// Caller, the connected operator's own for an operation ($authorize; not
// throttled, the connection being open already).
struct TPasswordCheck {
    std::string Address;  // what the client's failures count by
    std::string Login;
    std::string Password;
    std::optional<TOperator> Caller;
    std::string Operation;
    // Address is a balancer's own, which many desktops share: a notice of
    // too many failures from it does not blame "this computer".
    bool AddressShared = false;
};

struct TCheckOutcome {
    enum class TKind {
        Accepted,  // the operator's password (and, with a Caller, the right)
        Refused,   // a wrong password or an unknown login; with a Caller, no right either
        Deferred,  // not checked: throttled or busy; Text is the notice for the client
        Failed     // the authenticator failed; Text is its error, for the log
    };
    TKind Kind = TKind::Failed;
    std::optional<TOperator> Operator;  // Accepted login
    std::string LoginTag;               // names the login in the log
    std::string Text;
    // Failed with a refusal the client can act on (the store busy or away:
    // contract/EServerError.h), not the server's internal error; Text is
    // then the refusal's text.
    std::optional<TRpcErrorCode> Code;
};

class TLoginChecks {
public:
    using TDone = std::function<void(TCheckOutcome)>;

    TLoginChecks(TAuthenticator& auth, TLoginChecksConfig config);
    // Stops the threads once their checks are decided; the checks still
    // queued and the answers still paused are dropped.
    ~TLoginChecks();
    TLoginChecks(const TLoginChecks&) = delete;
    TLoginChecks& operator=(const TLoginChecks&) = delete;

    // done is called once, under no lock, on a thread of these checks' (or
    // within Submit when not even the login's tag can be made). Whether the
    // check was taken into the queue; false when it is answered unchecked
    // (throttled, busy, or failed). A check taken may still be turned away
    // later, by a worse one's place or by waiting too long.
    bool Submit(TPasswordCheck check, TDone done);

private:
    using TClock = TLoginThrottle::TClock;
    struct TJob {
        TPasswordCheck Check;
        TDone Done;
        std::string LoginTag;
        TClock::time_point Came;
        unsigned Rank = 0;  // TLoginThrottle::Rank when it came; an $authorize's is 0
    };
    struct TPaused {
        TClock::time_point Due;
        TJob Job;
        TCheckOutcome Outcome;
    };

    void Serve(std::stop_token stop);
    void AnswerPaused(std::stop_token stop);
    void Decide(TJob job);
    TCheckOutcome Check(const TJob& job);
    // A login's outcome, for the throttle; logs the blocks it begins.
    void Count(const TJob& job, const TCheckOutcome& outcome);
    // Under the lock: the notice when the throttle refuses job now.
    std::optional<std::string> Throttled(const TJob& job, TClock::time_point now);
    // Under the lock: the queued job of the address with the most failures,
    // the latest among equals; the queue is not empty.
    std::deque<TJob>::iterator LatestWorst();
    // Under the lock: takes the best job, turning away those that waited too long.
    std::optional<TJob> TakeNext(TClock::time_point now);
    // Under the lock: job is answered, unchecked, with notice after Pause.
    void Pause(TJob job, std::string notice);

    TAuthenticator& auth_;
    const TLoginChecksConfig config_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::condition_variable_any pausedChanged_;
    TLoginThrottle throttle_;
    std::deque<TJob> queue_;
    std::deque<TPaused> paused_;         // in the order they are due: every pause is as long
    std::vector<std::jthread> threads_;  // last: they stop before the rest goes
};

}  // namespace server
