#include "TLoginChecks.h"

#include <algorithm>

#include "LoginTag.h"
#include "RpcLog.h"

namespace server {

namespace {

constexpr const char* BusyNotice = "the server is busy checking other logins; try again in a few seconds";

}  // namespace

TLoginChecks::TLoginChecks(TAuthenticator& auth, TLoginChecksConfig config)
    : auth_(auth), config_(config), throttle_(config.Throttle) {
    for (unsigned i = 0; i < std::max(1u, config_.Threads); ++i)
        threads_.emplace_back([this](std::stop_token stop) { Serve(stop); });
}

TLoginChecks::~TLoginChecks() {
    for (std::jthread& thread : threads_) thread.request_stop();
    threads_.clear();  // joins
}

void TLoginChecks::Submit(TPasswordCheck check, TDone done) {
    TJob job{std::move(check), std::move(done), {}, TClock::now()};
    TAnswers answers;
    try {
        job.LoginTag = LoginTag(job.Check.Login);
    } catch (const std::exception& e) {
        answers.emplace_back(std::move(job), TCheckOutcome{TCheckOutcome::TKind::Failed, {}, {}, e.what()});
        Answer(answers);
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        job.Rank = throttle_.Failures(job.Check.Address, job.Came);
        if (auto notice = Throttled(job, job.Came)) {
            TCheckOutcome outcome = Deferred(job, std::move(*notice));
            answers.emplace_back(std::move(job), std::move(outcome));
        } else if (queue_.size() < config_.QueueLength) {
            queue_.push_back(std::move(job));
        } else if (const auto worst = LatestWorst(); worst->Rank > job.Rank) {
            TCheckOutcome outcome = Deferred(*worst, BusyNotice);
            answers.emplace_back(std::move(*worst), std::move(outcome));
            queue_.erase(worst);
            queue_.push_back(std::move(job));
        } else {
            TCheckOutcome outcome = Deferred(job, BusyNotice);
            answers.emplace_back(std::move(job), std::move(outcome));
        }
    }
    wake_.notify_one();
    Answer(answers);
}

void TLoginChecks::Serve(std::stop_token stop) {
    while (!stop.stop_requested()) {
        TAnswers answers;
        std::optional<TJob> job;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [&] { return !queue_.empty(); })) return;
            job = TakeNext(TClock::now(), answers);
        }
        Answer(answers);
        if (job) Decide(std::move(*job));
    }
}

std::deque<TLoginChecks::TJob>::iterator TLoginChecks::LatestWorst() {
    const auto worst =
        std::max_element(queue_.rbegin(), queue_.rend(), [](const TJob& a, const TJob& b) { return a.Rank < b.Rank; });
    return std::prev(worst.base());
}

std::optional<TLoginChecks::TJob> TLoginChecks::TakeNext(TClock::time_point now, TAnswers& answers) {
    for (auto late = queue_.begin(); late != queue_.end();) {
        if (now - late->Came < config_.MaxWait) {
            ++late;
            continue;
        }
        TCheckOutcome outcome = Deferred(*late, BusyNotice);
        answers.emplace_back(std::move(*late), std::move(outcome));
        late = queue_.erase(late);
    }
    const auto best =
        std::min_element(queue_.begin(), queue_.end(), [](const TJob& a, const TJob& b) { return a.Rank < b.Rank; });
    if (best == queue_.end()) return std::nullopt;
    TJob job = std::move(*best);
    queue_.erase(best);
    return job;
}

void TLoginChecks::Decide(TJob job) {
    std::optional<std::string> notice;
    {
        const std::lock_guard lock(mutex_);
        notice = Throttled(job, TClock::now());
    }
    TCheckOutcome outcome = notice ? Deferred(job, std::move(*notice)) : Check(job);
    if (outcome.Kind == TCheckOutcome::TKind::Refused && !job.Check.Caller) {
        std::vector<std::string> blocks;
        {
            const std::lock_guard lock(mutex_);
            blocks = throttle_.Failed(job.LoginTag, job.Check.Address, TClock::now());
        }
        for (const std::string& block : blocks) LogRpc(block);
    }
    job.Done(std::move(outcome));
}

TCheckOutcome TLoginChecks::Check(const TJob& job) {
    const TPasswordCheck& check = job.Check;
    TCheckOutcome outcome{TCheckOutcome::TKind::Refused, {}, job.LoginTag, {}};
    try {
        if (check.Caller) {
            if (auth_.Authorize(*check.Caller, check.Password, check.Operation))
                outcome.Kind = TCheckOutcome::TKind::Accepted;
        } else if ((outcome.Operator = auth_.Authenticate(check.Login, check.Password))) {
            outcome.Kind = TCheckOutcome::TKind::Accepted;
        }
    } catch (const std::exception& e) {
        outcome = {TCheckOutcome::TKind::Failed, {}, job.LoginTag, e.what()};
    }
    return outcome;
}

std::optional<std::string> TLoginChecks::Throttled(const TJob& job, TClock::time_point now) {
    if (job.Check.Caller) return std::nullopt;
    return throttle_.Refusal(job.LoginTag, job.Check.Address, now);
}

TCheckOutcome TLoginChecks::Deferred(const TJob& job, std::string notice) {
    return {TCheckOutcome::TKind::Deferred, {}, job.LoginTag, std::move(notice)};
}

void TLoginChecks::Answer(TAnswers& answers) {
    for (auto& [job, outcome] : answers) job.Done(std::move(outcome));
}

}  // namespace server
