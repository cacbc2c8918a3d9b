/*
 * Decides password checks on background threads and reports each through its callback. Submit
 * throttles and ranks a check, then queues it or hands it to the paused answers; a serving thread
 * takes the best queued one, asks the throttle again, runs the authenticator and records the
 * result. One mutex guards the queue, the paused answers and the throttle, and is released while
 * passwords are checked and callbacks run.
 */
#include "TLoginChecks.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include "LoginTag.h"
#include "RpcLog.h"
#include "contract/ServerMessages.h"
#include "log/AuditLog.h"
#include "wire/RpcProtocol.h"

namespace server {

namespace {

const std::string BusyNotice(TextOf(TServerText::LoginChecksBusy));
// Desktops recognise the busy notice by its text, to ask again by themselves.
static_assert(TextOf(TServerText::LoginChecksBusy) == RpcProtocol::LoginChecksBusyText);

// A queue of none would leave Submit no queued check to compare a newcomer with.
TLoginChecksConfig WithRoomForOne(TLoginChecksConfig config) {
    config.QueueLength = std::max<std::size_t>(1, config.QueueLength);
    return config;
}

}  // namespace

TLoginChecks::TLoginChecks(TAuthenticator& auth, TLoginChecksConfig config)
    : auth_(auth), config_(WithRoomForOne(config)), throttle_(config.Throttle) {
    for (unsigned i = 0; i < std::max(1u, config_.Threads); ++i)
        threads_.emplace_back([this](std::stop_token stop) { Serve(stop); });
    // One further thread delivers the delayed answers, so waiting out a pause takes no checking
    // thread.
    threads_.emplace_back([this](std::stop_token stop) { AnswerPaused(stop); });
}

TLoginChecks::~TLoginChecks() {
    // All are asked to stop before the first join, so they finish their current checks side by
    // side rather than one after another.
    for (std::jthread& thread : threads_) thread.request_stop();
    threads_.clear();  // joins
}

bool TLoginChecks::Submit(TPasswordCheck check, TDone done) {
    TJob job{std::move(check), std::move(done), {}, TClock::now()};
    try {
        job.LoginTag = LoginTag(job.Check.Login);
    } catch (const std::exception& e) {
        job.Done({TCheckOutcome::TKind::Failed, {}, {}, e.what(), {}});
        return false;
    }
    const std::lock_guard lock(mutex_);
    // The rank is fixed on arrival and not updated by later failures. A connected operator's check
    // gets 0, level with logins known from their address.
    job.Rank = job.Check.Caller ? 0 : throttle_.Rank(job.LoginTag, job.Check.Address, job.Came);
    if (auto notice = Throttled(job, job.Came)) {
        Pause(std::move(job), std::move(*notice));
        return false;
    }
    if (queue_.size() < config_.QueueLength) {
        queue_.push_back(std::move(job));
        wake_.notify_one();
        return true;
    }
    // A full queue gives way only to a strictly better rank: a newcomer of rank 3 displaces a
    // queued 5, but is itself turned away when the worst queued is also 3.
    if (const auto worst = LatestWorst(); worst->Rank > job.Rank) {
        Pause(std::move(*worst), BusyNotice);
        queue_.erase(worst);
        queue_.push_back(std::move(job));
        // No thread is woken here, since the number of queued checks is unchanged and each earlier
        // arrival already gave its signal.
        return true;
    }
    Pause(std::move(job), BusyNotice);
    return false;
}

void TLoginChecks::Serve(std::stop_token stop) {
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kLoginCheckNice);
    while (!stop.stop_requested()) {
        std::optional<TJob> job;
        {
            std::unique_lock lock(mutex_);
            // False means a stop with nothing queued. With checks queued the wait returns true
            // even after a stop, so one more may be decided before the loop ends.
            if (!wake_.wait(lock, stop, [&] { return !queue_.empty(); })) return;
            job = TakeNext(TClock::now());
        }
        // Empty when every queued check had waited too long; otherwise the slow check runs here,
        // outside the lock.
        if (job) Decide(std::move(*job));
    }
}

void TLoginChecks::AnswerPaused(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        if (paused_.empty()) {
            pausedChanged_.wait(lock, stop, [&] { return !paused_.empty(); });
            continue;
        }
        // Every pause is as long: the first paused is the first due, and a
        // later one cannot be due sooner.
        if (const TClock::time_point due = paused_.front().Due; due > TClock::now()) {
            // The predicate is always false, so new pauses do not end this wait: only the due time
            // or a stop does.
            pausedChanged_.wait_until(lock, stop, due, [] { return false; });
            continue;
        }
        TPaused due = std::move(paused_.front());
        paused_.pop_front();
        // Unlocked for the callback, which may then call Submit without deadlock; the answer has
        // already left the queue, so changes made meanwhile cannot touch it.
        lock.unlock();
        due.Job.Done(std::move(due.Outcome));
        lock.lock();
    }
}

std::deque<TLoginChecks::TJob>::iterator TLoginChecks::LatestWorst() {
    // max_element returns the first of equals, which in reverse is the latest to come. For ranks
    // 1, 3, 3, 2 it finds the second 3; base() points one past it, hence the step back.
    const auto worst =
        std::max_element(queue_.rbegin(), queue_.rend(), [](const TJob& a, const TJob& b) { return a.Rank < b.Rank; });
    return std::prev(worst.base());
}

std::optional<TLoginChecks::TJob> TLoginChecks::TakeNext(TClock::time_point now) {
    for (auto late = queue_.begin(); late != queue_.end();) {
        // The whole queue is scanned, not just its front, because a poor rank can leave an old
        // check behind newer ones anywhere.
        if (now - late->Came < config_.MaxWait) {
            ++late;
            continue;
        }
        Pause(std::move(*late), BusyNotice);
        late = queue_.erase(late);
    }
    // Scanning forwards, min_element keeps the earliest of equal ranks, which gives arrival order
    // among them.
    const auto best =
        std::min_element(queue_.begin(), queue_.end(), [](const TJob& a, const TJob& b) { return a.Rank < b.Rank; });
    if (best == queue_.end()) return std::nullopt;
    TJob job = std::move(*best);
    queue_.erase(best);
    return job;
}

void TLoginChecks::Decide(TJob job) {
    {
        const std::lock_guard lock(mutex_);
        // Failures decided while this login was queued may have begun a wait, so it is asked again
        // before the costly check.
        if (auto notice = Throttled(job, TClock::now())) {
            Pause(std::move(job), std::move(*notice));
            return;
        }
    }
    TCheckOutcome outcome = Check(job);
    // Counted before the answer goes out, so a client that retries on receiving it already meets
    // the updated record.
    if (!job.Check.Caller) Count(job, outcome);
    job.Done(std::move(outcome));
}

// Deliberately changes nothing for a Failed outcome: an authenticator error says nothing about the
// password. The log lines are collected under the lock and written after it.
void TLoginChecks::Count(const TJob& job, const TCheckOutcome& outcome) {
    std::vector<std::string> blocks;
    {
        const std::lock_guard lock(mutex_);
        if (outcome.Kind == TCheckOutcome::TKind::Accepted)
            throttle_.Succeeded(job.LoginTag, job.Check.Address, TClock::now());
        else if (outcome.Kind == TCheckOutcome::TKind::Refused)
            blocks = throttle_.Failed(job.LoginTag, job.Check.Address, TClock::now());
    }
    // A block is a security event: at warning, and on the audit trail.
    for (const std::string& block : blocks) LogAudit({"", "", "rpc " + block}, ELogLevel::Warning);
}

TCheckOutcome TLoginChecks::Check(const TJob& job) {
    const TPasswordCheck& check = job.Check;
    // Starts as Refused, so an authenticator that returns no operator or no right needs no branch
    // of its own.
    TCheckOutcome outcome{TCheckOutcome::TKind::Refused, {}, job.LoginTag, {}, {}};
    try {
        if (check.Caller) {
            if (auth_.Authorize(*check.Caller, check.Password, check.Operation))
                outcome.Kind = TCheckOutcome::TKind::Accepted;
        } else if ((outcome.Operator = auth_.Authenticate(check.Login, check.Password))) {
            outcome.Kind = TCheckOutcome::TKind::Accepted;
        }
    } catch (const EServerError& e) {
        // Handled apart from other exceptions to keep the code that the client can act on.
        outcome = {TCheckOutcome::TKind::Failed, {}, job.LoginTag, e.what(), e.Code()};
    } catch (const std::exception& e) {
        outcome = {TCheckOutcome::TKind::Failed, {}, job.LoginTag, e.what(), {}};
    }
    return outcome;
}

std::optional<std::string> TLoginChecks::Throttled(const TJob& job, TClock::time_point now) {
    if (job.Check.Caller) return std::nullopt;
    return throttle_.Refusal(job.LoginTag, job.Check.Address, now, job.Check.AddressShared);
}

void TLoginChecks::Pause(TJob job, std::string notice) {
    // The tag is copied into the outcome before job is moved away below.
    TCheckOutcome outcome{TCheckOutcome::TKind::Deferred, {}, job.LoginTag, std::move(notice), {}};
    // The due time is taken under the lock with a fixed pause, which keeps the deque sorted by
    // plain appending.
    paused_.push_back({TClock::now() + config_.Pause, std::move(job), std::move(outcome)});
    pausedChanged_.notify_one();
}

}  // namespace server
