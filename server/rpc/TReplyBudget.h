#pragma once
// A budget for the memory of replies: the bytes of the replies that calls
// are building or that wait to be sent are reserved before they are made,
// and a call whose reply would push the total past the budget waits its turn.
//
// A reply's size is known only once it is built, so a call is admitted on
// what it is expected to take: the size of the last big reply to the same
// method (kTrimAfterReplyBytes or more), nothing when it was smaller. A
// method that may answer big (a list, a long call) and has not answered yet
// since the server started is expected to take the whole budget: its first
// call runs alone, so that a burst of calls on a fresh server is admitted
// on the size the first one measured rather than all at once on nothing.
// From its admission until its reply is built the call holds that
// expectation and half as much again, for the copies a long list's second
// read keeps while the packet is written, then the reply's own size, until the reply is sent, or its
// connection closed, and the reply freed. A call reserves its packet's
// memory before the packet grows, whole or streamed, and each part of a
// streamed one before handing it over (Reserve): past its expectation it
// waits for room, as an admission does, so a reply larger than expected
// stays inside the budget too.
//
// A call expected to take nothing is admitted at once: small replies never
// wait behind big ones, so clients that do not read their big replies cannot
// hold back the calls every screen makes (opening it, the filter, a
// conclusion). The others are admitted in the order they asked, each once its
// expectation fits beside what is held, or once nothing is held at all: a
// reply larger than the whole budget runs alone rather than never. A waiting call is a
// ticket in the queue and nothing more — no thread, no connection of the
// store, no bytes — so it never keeps back what the calls it waits for
// need. How long a call may wait is its caller's to bound (Withdraw). A call
// that waits to grow holds its thread; while any does, no new call is
// admitted, so the memory freed goes first to the calls already running,
// whose end frees more.
//
// Once the last big reply held is freed and nothing is held, the budget says
// so (its onIdle), for the caller to give the memory back to the system.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace server {

struct TReplyMemoryUse {
    std::size_t HeldBytes = 0;
    std::size_t WaitingCalls = 0;
};

class TReplyBudget {
public:
    using TAdmitted = std::function<void()>;
    using TIdle = std::function<void()>;

    // One call's place in the budget; a connection reuses its own ticket
    // for call after call, and must Leave before it is destroyed.
    class TTicket {
        friend class TReplyBudget;
        enum class TState { Out, Waiting, Admitted };
        TState state_ = TState::Out;
        std::string method_;
        bool mayBeBig_ = false;
        std::size_t held_ = 0;
        TAdmitted admitted_;
    };

    // onIdle is called, under no lock of the budget's, whenever nothing is
    // held any more and a big reply (kTrimAfterReplyBytes or more) was freed
    // since the last call.
    explicit TReplyBudget(std::size_t limitBytes, TIdle onIdle = {});
    TReplyBudget(const TReplyBudget&) = delete;
    TReplyBudget& operator=(const TReplyBudget&) = delete;

    // Asks for room for a call of method; mayBeBig: the method may answer
    // big, and is expected to take the whole budget until it has answered
    // once. True: admitted now. False: queued, and admitted is called once
    // the call is admitted, on the thread that made room for it, under no
    // lock of the budget's.
    bool Ask(TTicket& ticket, std::string_view method, bool mayBeBig, TAdmitted admitted);
    // The admitted call is to hold at least totalBytes, before it makes
    // them; from any thread. Waits up to wait for the room. False when the
    // wait ended without it, or the ticket left meanwhile (its connection
    // was cut): the call is not to make those bytes.
    bool Reserve(TTicket& ticket, std::size_t totalBytes, std::chrono::milliseconds wait);
    // The call has waited long enough and gives up its place. False when it
    // was admitted already (its admitted has been called, and it is to run).
    bool Withdraw(TTicket& ticket);
    // The call's reply is built, of replyBytes.
    void Settle(TTicket& ticket, std::size_t replyBytes);
    // The call's reply is freed, or the call gives up its place: what it
    // held is given back. Nothing when the ticket is out already.
    void Leave(TTicket& ticket);

    TReplyMemoryUse Use() const;

private:
    std::size_t Expected(const TTicket& ticket) const;
    // What the call holds from its admission until its reply is built.
    std::size_t BuildingBytes(const TTicket& ticket) const;
    bool Fits(std::size_t bytes) const;
    bool FitsGrowth(const TTicket& ticket, std::size_t extra) const;
    void Admit(TTicket& ticket);
    // Under the lock: admits the queue's first calls that fit, and returns
    // what to call for them once the lock is released.
    std::vector<TAdmitted> AdmitWaiting();
    void Remove(TTicket& ticket);

    const std::size_t limit_;
    const TIdle onIdle_;
    mutable std::mutex mutex_;
    std::condition_variable roomMade_;  // for Reserve: something was freed or left
    std::size_t held_ = 0;
    std::size_t growing_ = 0;  // calls waiting in Reserve
    bool bigFreed_ = false;
    std::deque<TTicket*> waiting_;
    // Only big replies are remembered, so the map holds no more names than
    // the methods that answer with big packets.
    std::map<std::string, std::size_t, std::less<>> lastBigReply_;
    // The methods that may answer big and have answered since the start: a
    // name the server object declares, so the set stays as small.
    std::set<std::string, std::less<>> answered_;
};

}  // namespace server
