#pragma once
// The connections that have not finished their handshake, under two caps:
// in all, and from one client address (an IPv6 client by its /64 network,
// which one host commonly holds whole). A new connection always gets in;
// when it would pass a cap, a pending connection within that cap is closed
// to make room: of those that have got least far, the oldest. How far a
// connection has got: nothing received yet (silent), some bytes received
// (its TLS handshake or its first request under way), a whole request
// received (its handshake being answered). So silent sockets, however many
// and however fast they come back, cost at most the caps in descriptors,
// and cannot keep a client that speaks from logging in. Thread-safe.
#include <asio/ip/address.hpp>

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
    // Its first request has come whole.
    void Spoke(TTicket ticket);
    // Its handshake is done, or it closed; a ticket no longer pending is ignored.
    void Leave(TTicket ticket);
    std::size_t Count() const;

    // The key of the cap per address.
    static std::string AddressKey(const asio::ip::address& peer);

private:
    enum class TProgress { Silent, Heard, Spoke };
    struct TEntry {
        std::string Address;
        TProgress Progress = TProgress::Silent;
        TClose Close;
    };
    using TEntries = std::map<TTicket, TEntry>;  // oldest first

    // The one to close (of address, when given): the oldest of those that
    // have got least far.
    TEntries::iterator Victim(const std::string* address);
    void Advance(TTicket ticket, TProgress progress);
    TClose Remove(TEntries::iterator entry);

    const TCaps caps_;
    mutable std::mutex mutex_;
    TTicket next_ = 1;
    TEntries entries_;
    std::unordered_map<std::string, std::size_t> perAddress_;
};

}  // namespace server
