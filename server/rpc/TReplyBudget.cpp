/*
 * Shares a budget of bytes among calls that build replies. Ask charges a call what its method is
 * expected to need, or queues it; Reserve raises the charge, Settle replaces it with the reply's
 * real size, and Leave gives it back. waiting_ keeps plain pointers, so a queued ticket must stay
 * in place until it is admitted, withdrawn or leaves. Callbacks collected under the mutex run
 * after it is released.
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

bool TReplyBudget::Ask(TTicket& ticket, std::string_view method, bool mayBeBig, TAdmitted admitted) {
    std::lock_guard lock(mutex_);
    ticket.method_ = method;
    ticket.mayBeBig_ = mayBeBig;
    const std::size_t building = BuildingBytes(ticket);
    // A call expected to need nothing passes even a full budget. Any other must find no queue and
    // no waiting Reserve, so it cannot overtake the calls queued before it.
    if (building == 0 || (waiting_.empty() && growing_ == 0 && Fits(building))) {
        Admit(ticket);
        return true;
    }
    ticket.state_ = TTicket::TState::Waiting;
    ticket.admitted_ = std::move(admitted);
    waiting_.push_back(&ticket);
    return false;
}

bool TReplyBudget::Reserve(TTicket& ticket, std::size_t totalBytes, std::chrono::milliseconds wait) {
    std::vector<TAdmitted> admitted;
    bool reserved = false;
    {
        std::unique_lock lock(mutex_);
        const auto running = [&] { return ticket.state_ == TTicket::TState::Admitted; };
        const auto room = [&] {
            // totalBytes is the ticket's whole holding, not an addition: with a limit of 100 and
            // 80 held, 60 of them its own, asking for 75 needs 15 more and fits, while 90 needs 30
            // and waits.
            return !running() || ticket.held_ >= totalBytes || FitsGrowth(ticket, totalBytes - ticket.held_);
        };
        if (!room()) {
            ++growing_;
            roomMade_.wait_for(lock, wait, room);
            --growing_;
            admitted = AdmitWaiting();  // held back while this call waited
        }
        reserved = running() && room();
        if (reserved && ticket.held_ < totalBytes) {
            held_ += totalBytes - ticket.held_;
            ticket.held_ = totalBytes;
        }
    }
    CallAll(admitted);
    return reserved;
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
        held_ = held_ - ticket.held_ + replyBytes;
        ticket.held_ = replyBytes;
        // One answer is enough to end the charge of the whole limit that an unmeasured method
        // gets.
        if (ticket.mayBeBig_) answered_.insert(ticket.method_);
        if (replyBytes >= kTrimAfterReplyBytes)
            lastBigReply_.insert_or_assign(ticket.method_, replyBytes);
        else
            lastBigReply_.erase(ticket.method_);
        admitted = AdmitWaiting();
    }
    roomMade_.notify_all();
    CallAll(admitted);
}

void TReplyBudget::Leave(TTicket& ticket) {
    std::vector<TAdmitted> admitted;
    bool idle = false;
    {
        std::lock_guard lock(mutex_);
        if (ticket.state_ == TTicket::TState::Waiting) Remove(ticket);
        if (ticket.held_ >= kTrimAfterReplyBytes) bigFreed_ = true;
        held_ -= ticket.held_;
        ticket.held_ = 0;
        ticket.state_ = TTicket::TState::Out;
        admitted = AdmitWaiting();
        // Zero bytes held need not mean no calls, as some are charged nothing. The check follows
        // AdmitWaiting, so a queued call that takes up room puts the idle callback off.
        idle = bigFreed_ && held_ == 0;
        if (idle) bigFreed_ = false;
    }
    roomMade_.notify_all();
    if (idle && onIdle_) onIdle_();
    CallAll(admitted);
}

TReplyMemoryUse TReplyBudget::Use() const {
    std::lock_guard lock(mutex_);
    return {held_, waiting_.size()};
}

std::size_t TReplyBudget::Expected(const TTicket& ticket) const {
    if (const auto found = lastBigReply_.find(ticket.method_); found != lastBigReply_.end()) return found->second;
    const bool unmeasured = ticket.mayBeBig_ && !answered_.contains(ticket.method_);
    return unmeasured ? limit_ : 0;
}

// The packet, and the copies of the notes that the list's second read
// keeps until the two reads meet: some half the packet (ReadFromBothEnds.h).
std::size_t TReplyBudget::BuildingBytes(const TTicket& ticket) const {
    const std::size_t expected = Expected(ticket);
    // With a limit of 100, an expected 40 is charged as 60, an expected 100 as 100, and an
    // expected 80 as 120, which gets in only when nothing is held.
    return expected == limit_ ? expected : expected + expected / 2;
}

// held_ can pass the limit, since Settle records a reply of any size; unless that is checked
// first, the unsigned subtraction would wrap to a huge number.
bool TReplyBudget::Fits(std::size_t bytes) const { return held_ == 0 || (held_ <= limit_ && bytes <= limit_ - held_); }

// A call that holds all that is held may grow alone, as a reply larger than
// the budget is let run alone.
bool TReplyBudget::FitsGrowth(const TTicket& ticket, std::size_t extra) const {
    return held_ == ticket.held_ || (held_ <= limit_ && extra <= limit_ - held_);
}

void TReplyBudget::Admit(TTicket& ticket) {
    ticket.state_ = TTicket::TState::Admitted;
    ticket.held_ = BuildingBytes(ticket);
    held_ += ticket.held_;
}

std::vector<TReplyBudget::TAdmitted> TReplyBudget::AdmitWaiting() {
    std::vector<TAdmitted> admitted;
    // Stops at the first call that does not fit, even if a smaller one behind it would. The charge
    // is worked out anew on each try, as Settle may have changed it.
    while (growing_ == 0 && !waiting_.empty() && Fits(BuildingBytes(*waiting_.front()))) {
        TTicket& ticket = *waiting_.front();
        waiting_.pop_front();
        Admit(ticket);
        admitted.push_back(std::move(ticket.admitted_));
        ticket.admitted_ = nullptr;
    }
    return admitted;
}

void TReplyBudget::Remove(TTicket& ticket) {
    waiting_.erase(std::find(waiting_.begin(), waiting_.end(), &ticket));
    ticket.admitted_ = nullptr;
}

}  // namespace server
