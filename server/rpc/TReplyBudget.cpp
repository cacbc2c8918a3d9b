/*
 * Each call's ticket carries its share of held_, the total tested against the limit. Ask admits a
 * ticket or queues a pointer to it, Settle replaces the expected size with the real one, and Leave
 * gives the share back. Withdraw, Settle and Leave each admit from the front of the queue again,
 * as each may have let a waiting call through. Callbacks are collected under the mutex and run
 * after its release, so they may call the budget again.
 */
#include "TReplyBudget.h"

#include <algorithm>

#include "ReplyMemory.h"

namespace server {
namespace {

void CallAll(std::vector<TReplyBudget::TAdmitted>& admitted) {
    for (TReplyBudget::TAdmitted& resume : admitted) resume();
}

}  // namespace

TReplyBudget::TReplyBudget(std::size_t limitBytes, TIdle onIdle) : limit_(limitBytes), onIdle_(std::move(onIdle)) {}

bool TReplyBudget::Ask(TTicket& ticket, std::string_view method, TAdmitted admitted) {
    std::lock_guard lock(mutex_);
    ticket.method_ = method;
    const std::size_t expected = Expected(ticket.method_);
    // A newcomer with a big expectation queues behind those already waiting even if it would fit,
    // which keeps the order of asking.
    if (expected == 0 || (waiting_.empty() && Fits(expected))) {
        Admit(ticket);
        return true;
    }
    ticket.state_ = TTicket::TState::Waiting;
    ticket.admitted_ = std::move(admitted);
    waiting_.push_back(&ticket);
    return false;
}

bool TReplyBudget::Withdraw(TTicket& ticket) {
    std::vector<TAdmitted> admitted;
    {
        std::lock_guard lock(mutex_);
        if (ticket.state_ != TTicket::TState::Waiting) return false;
        Remove(ticket);
        ticket.state_ = TTicket::TState::Out;
        admitted = AdmitWaiting();  // those behind it may fit where it did not
    }
    CallAll(admitted);
    return true;
}

void TReplyBudget::Settle(TTicket& ticket, std::size_t replyBytes) {
    std::vector<TAdmitted> admitted;
    {
        std::lock_guard lock(mutex_);
        // The reply already exists, so its size is booked even past the limit: with 50 held, an
        // expectation of 20 and a reply of 30 give 60.
        held_ = held_ - ticket.held_ + replyBytes;
        ticket.held_ = replyBytes;
        if (replyBytes >= kTrimAfterReplyBytes)
            lastBigReply_.insert_or_assign(ticket.method_, replyBytes);
        else
            lastBigReply_.erase(ticket.method_);
        admitted = AdmitWaiting();
    }
    CallAll(admitted);
}

void TReplyBudget::Leave(TTicket& ticket) {
    std::vector<TAdmitted> admitted;
    bool idle = false;
    {
        std::lock_guard lock(mutex_);
        if (ticket.state_ == TTicket::TState::Waiting) Remove(ticket);
        // Remembered until held_ reaches 0, which may happen only when a later, smaller reply
        // leaves.
        if (ticket.held_ >= kTrimAfterReplyBytes) bigFreed_ = true;
        held_ -= ticket.held_;
        ticket.held_ = 0;
        ticket.state_ = TTicket::TState::Out;
        admitted = AdmitWaiting();
        idle = bigFreed_ && held_ == 0;
        if (idle) bigFreed_ = false;
    }
    if (idle && onIdle_) onIdle_();
    CallAll(admitted);
}

TReplyMemoryUse TReplyBudget::Use() const {
    std::lock_guard lock(mutex_);
    return {held_, waiting_.size()};
}

std::size_t TReplyBudget::Expected(const std::string& method) const {
    const auto found = lastBigReply_.find(method);
    return found == lastBigReply_.end() ? 0 : found->second;
}

// Testing held_ against the limit first keeps the unsigned subtraction from wrapping. With a limit
// of 100 and 70 held, 30 fits and 31 does not.
bool TReplyBudget::Fits(std::size_t bytes) const { return held_ == 0 || (held_ <= limit_ && bytes <= limit_ - held_); }

void TReplyBudget::Admit(TTicket& ticket) {
    ticket.state_ = TTicket::TState::Admitted;
    // The expectation is read anew here, as it may have changed while the call waited.
    ticket.held_ = Expected(ticket.method_);
    held_ += ticket.held_;
}

std::vector<TReplyBudget::TAdmitted> TReplyBudget::AdmitWaiting() {
    std::vector<TAdmitted> admitted;
    // Stops at the first call that does not fit. With a limit of 100, 20 held and 50, 40, 10
    // waiting, only the 50 is admitted; the 10 stays behind the 40.
    while (!waiting_.empty() && Fits(Expected(waiting_.front()->method_))) {
        TTicket& ticket = *waiting_.front();
        waiting_.pop_front();
        Admit(ticket);
        admitted.push_back(std::move(ticket.admitted_));
        ticket.admitted_ = nullptr;
    }
    return admitted;
}

void TReplyBudget::Remove(TTicket& ticket) {
    // The ticket must be in the queue, as erasing the end iterator is undefined; both callers
    // check for Waiting first.
    waiting_.erase(std::find(waiting_.begin(), waiting_.end(), &ticket));
    ticket.admitted_ = nullptr;
}

}  // namespace server
