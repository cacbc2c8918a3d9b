#pragma once
// The connections that have not finished their handshake, under two caps:
// in all, and from one client address (an IPv6 client by its /64 network,
// which one host commonly holds whole). A new connection always gets in;
// when it would pass a cap, a pending connection within that cap is closed
// to make room, in this order:
// - turned away: its login was answered unchecked (throttled, or the checks
//   busy), and it waits only for that notice; the oldest first;
// - on its way (nothing received yet, some bytes, its TLS handshake done,
//   a whole request): the one that has gone longest without progress first,
//   each step on the way counting as progress, and one that has sent
//   nothing yet counted SilentHandicap longer than it has been open;
// - checking: its password is in the checks' queue or being checked; the
//   oldest first.
// So a connection that has just moved on is never the one closed while an
// older one sits without progress: sockets that finish TLS, or send a few
// bytes, and then say nothing cost at most the caps in descriptors and
// cannot keep a client that speaks from logging in (it only has to move on
// within the time the flood takes to fill a cap; a TLS handshake left half
// done is closed after its own short limit besides, TOffloadedTlsStream.h).
// Nor can sockets that connect and say nothing, however many and however
// fast they come back: a client's first bytes follow its connection at
// once, and from then on it waits for its peer's next flight up to
// SilentHandicap without being closed for them, though a flood of thousands
// a second fills a cap many times over meanwhile. And a flood of guesses,
// whose connections soon all wait for the notice of a throttled login,
// cannot close the connection of a login being checked, of which the
// checks' bounded queue holds far fewer than the caps. Each cap keeps its
// connections queued by that order, so the one to close is found at once
// however full the cap. Thread-safe.
#include <asio/ip/address.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class TPendingConnections {
public:
    struct TCaps {
        std::size_t Total = 256;
        std::size_t PerAddress = 32;
    };
    using TTicket = std::uint64_t;
    // Closes a connection made to leave; called on no lock, from the thread
    // that admitted the newer one.
    using TClose = std::function<void()>;

    explicit TPendingConnections(TCaps caps);

    TTicket Admit(const asio::ip::address& peer, TClose close);
    // Its first bytes have come.
    void Heard(TTicket ticket);
    // Its TLS handshake is done.
    void Secured(TTicket ticket);
    // A balancer's header has named the client the connection is for
    // (ProxyHeader.h): from now on it counts against that client's cap,
    // where it may close another to make room, as a new connection would.
    void Readdress(TTicket ticket, const asio::ip::address& client);
    // Its first request has come whole.
    void Spoke(TTicket ticket);
    // Its password check has been taken, or answered unchecked.
    void Checking(TTicket ticket);
    void TurnedAway(TTicket ticket);
    // Its handshake is done, or it closed; a ticket no longer pending is ignored.
    void Leave(TTicket ticket);
    std::size_t Count() const;
    // How many connections have had their login taken into the password
    // checks or answered unchecked while pending, since the start: each
    // first request read and dealt with.
    std::uint64_t LoginsSubmitted() const;

    // The key of the cap per address.
    static std::string AddressKey(const asio::ip::address& peer);

private:
    // In the order of a connection's life, which only moves on.
    enum class TProgress { Silent, Heard, Secured, Spoke, Checking, TurnedAway };
    // Which are closed first to make room: those turned away, those on their
    // way, those being checked.
    static constexpr std::size_t CloseOrder(TProgress progress) {
        return progress == TProgress::TurnedAway ? 0 : progress == TProgress::Checking ? 2 : 1;
    }
    static constexpr std::size_t Orders = 3;
    // When a connection last moved on: microseconds of the steady clock,
    // each stamp later than the one before.
    using TStamp = std::uint64_t;
    static constexpr TStamp SilentHandicap = 100'000;
    // A connection's place in its queue: when it last moved on, a silent
    // one SilentHandicap earlier; odd and even keep the two apart.
    static constexpr TStamp QueueKey(TProgress progress, TStamp stamp) {
        return progress == TProgress::Silent ? (stamp - SilentHandicap) * 2 + 1 : stamp * 2;
    }
    TStamp NextStamp();
    // The connections within one cap: per close order, their tickets by
    // QueueKey, the longest without progress first.
    struct TQueues {
        std::array<std::map<TStamp, TTicket>, Orders> ByOrder;
        std::size_t Count = 0;
        void Add(TTicket ticket, TProgress progress, TStamp stamp);
        void Drop(TProgress progress, TStamp stamp);
        TTicket Victim() const;  // the first ticket of the first order that has one
    };
    struct TEntry {
        std::string Address;
        TProgress Progress = TProgress::Silent;
        TStamp Stamp = 0;
        TClose Close;
    };

    void Advance(TTicket ticket, TProgress progress);
    std::size_t PendingFrom(const std::string& address) const;
    TClose Remove(TTicket ticket);

    const TCaps caps_;
    mutable std::mutex mutex_;
    TTicket next_ = 1;
    TStamp nextStamp_ = SilentHandicap;  // none earlier: a silent one's key is never below 0
    std::uint64_t loginsSubmitted_ = 0;
    std::unordered_map<TTicket, TEntry> entries_;
    TQueues all_;
    std::unordered_map<std::string, TQueues> perAddress_;
};

}  // namespace server
