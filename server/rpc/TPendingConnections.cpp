/*
 * Holds each pending connection as an entry under its ticket and in two sets of queues, all_ and
 * its address's own in perAddress_, which choose whom to close when a cap is full. Admit and
 * Readdress make room, Advance requeues a connection in both sets, and Remove takes it out of
 * everything. An entry's Address, Progress and Stamp must match what its queues were given, as
 * Drop finds it by them. One mutex guards it all.
 */
#include "TPendingConnections.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace server {

TPendingConnections::TPendingConnections(TCaps caps) : caps_(caps) {}

std::string TPendingConnections::AddressKey(const asio::ip::address& peer) {
    if (peer.is_v4()) return peer.to_string();
    const asio::ip::address_v6 v6 = peer.to_v6();
    // A mapped IPv4 client gets the key of its plain IPv4 form. Left as IPv6, all such clients
    // would share one key, since the first eight bytes of a mapped address are zero.
    if (v6.is_v4_mapped()) return asio::ip::make_address_v4(asio::ip::v4_mapped, v6).to_string();
    asio::ip::address_v6::bytes_type bytes = v6.to_bytes();
    for (std::size_t i = 8; i < bytes.size(); ++i) bytes[i] = 0;
    return asio::ip::address_v6(bytes).to_string() + "/64";
}

TPendingConnections::TTicket TPendingConnections::Admit(const asio::ip::address& peer, TClose close) {
    std::string address = AddressKey(peer);
    std::vector<TClose> leaving;
    TTicket ticket = 0;
    {
        const std::lock_guard lock(mutex_);
        // A cap of 0 is no cap. The address goes first because its removals also lower all_.Count:
        // with 256 in all and 32 from this address, closing one of the 32 leaves 255, and the
        // second loop closes nobody.
        if (caps_.PerAddress > 0)
            while (PendingFrom(address) >= caps_.PerAddress)
                leaving.push_back(Remove(perAddress_.at(address).Victim()));
        if (caps_.Total > 0)
            while (all_.Count >= caps_.Total) leaving.push_back(Remove(all_.Victim()));
        ticket = next_++;
        const TStamp stamp = NextStamp();
        perAddress_[address].Add(ticket, TProgress::Silent, stamp);
        all_.Add(ticket, TProgress::Silent, stamp);
        entries_.emplace(ticket, TEntry{std::move(address), TProgress::Silent, stamp, std::move(close)});
    }
    // Called with the mutex released, since a close function that came back here, to Leave say,
    // would lock it a second time.
    for (const TClose& leave : leaving) leave();
    return ticket;
}

void TPendingConnections::Readdress(TTicket ticket, const asio::ip::address& client) {
    std::string address = AddressKey(client);
    std::vector<TClose> leaving;
    {
        const std::lock_guard lock(mutex_);
        const auto entry = entries_.find(ticket);
        if (entry == entries_.end() || entry->second.Address == address) return;
        const TProgress progress = entry->second.Progress;
        const auto ofAddress = perAddress_.find(entry->second.Address);
        // Only the address's queues change: all_ stays as it is, since the total is the same. The
        // stamp is kept, because a new address is no progress.
        ofAddress->second.Drop(progress, entry->second.Stamp);
        if (ofAddress->second.Count == 0) perAddress_.erase(ofAddress);
        if (caps_.PerAddress > 0)
            while (PendingFrom(address) >= caps_.PerAddress)
                leaving.push_back(Remove(perAddress_.at(address).Victim()));
        perAddress_[address].Add(ticket, progress, entry->second.Stamp);
        entry->second.Address = std::move(address);
    }
    for (const TClose& leave : leaving) leave();
}

void TPendingConnections::Heard(TTicket ticket) { Advance(ticket, TProgress::Heard); }
void TPendingConnections::Secured(TTicket ticket) { Advance(ticket, TProgress::Secured); }
void TPendingConnections::Spoke(TTicket ticket) { Advance(ticket, TProgress::Spoke); }
void TPendingConnections::Checking(TTicket ticket) { Advance(ticket, TProgress::Checking); }
void TPendingConnections::TurnedAway(TTicket ticket) { Advance(ticket, TProgress::TurnedAway); }

void TPendingConnections::Advance(TTicket ticket, TProgress progress) {
    const std::lock_guard lock(mutex_);
    const auto entry = entries_.find(ticket);
    if (entry == entries_.end() || progress <= entry->second.Progress) return;
    TQueues& ofAddress = perAddress_.at(entry->second.Address);
    const TStamp stamp = NextStamp();
    for (TQueues* queues : {&all_, &ofAddress}) {
        queues->Drop(entry->second.Progress, entry->second.Stamp);
        queues->Add(ticket, progress, stamp);
    }
    // Counts a ticket once, whether it goes to Checking, straight to TurnedAway, or through one to
    // the other.
    if (progress >= TProgress::Checking && entry->second.Progress < TProgress::Checking) ++loginsSubmitted_;
    entry->second.Progress = progress;
    entry->second.Stamp = stamp;
}

TPendingConnections::TStamp TPendingConnections::NextStamp() {
    const auto now =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch());
    // Two calls in one microsecond still get different stamps, say 5000000 and 5000001. Equal ones
    // could share a queue key, and emplace would then leave the second ticket out while Count
    // rose.
    const TStamp stamp = std::max(nextStamp_, static_cast<TStamp>(now.count()));
    nextStamp_ = stamp + 1;
    return stamp;
}

void TPendingConnections::Leave(TTicket ticket) {
    TClose close;  // released off the lock: it may hold the last reference to its session
    const std::lock_guard lock(mutex_);
    if (entries_.contains(ticket)) close = Remove(ticket);
}

std::size_t TPendingConnections::Count() const {
    const std::lock_guard lock(mutex_);
    return entries_.size();
}

std::uint64_t TPendingConnections::LoginsSubmitted() const {
    const std::lock_guard lock(mutex_);
    return loginsSubmitted_;
}

std::size_t TPendingConnections::PendingFrom(const std::string& address) const {
    const auto queues = perAddress_.find(address);
    return queues == perAddress_.end() ? 0 : queues->second.Count;
}

// An address's queues go with its last connection, so that addresses seen
// once hold no memory.
TPendingConnections::TClose TPendingConnections::Remove(TTicket ticket) {
    // The caller holds the mutex and passes a ticket that is still pending, as the lookup is not
    // checked.
    const auto entry = entries_.find(ticket);
    TClose close = std::move(entry->second.Close);
    const auto ofAddress = perAddress_.find(entry->second.Address);
    ofAddress->second.Drop(entry->second.Progress, entry->second.Stamp);
    if (ofAddress->second.Count == 0) perAddress_.erase(ofAddress);
    all_.Drop(entry->second.Progress, entry->second.Stamp);
    entries_.erase(entry);
    return close;
}

void TPendingConnections::TQueues::Add(TTicket ticket, TProgress progress, TStamp stamp) {
    // A silent connection stamped 1000000 gets key 1800001, and one heard from at 950000 gets
    // 1900000, so the silent one goes first though it is newer.
    ByOrder[CloseOrder(progress)].emplace(QueueKey(progress, stamp), ticket);
    ++Count;
}

void TPendingConnections::TQueues::Drop(TProgress progress, TStamp stamp) {
    ByOrder[CloseOrder(progress)].erase(QueueKey(progress, stamp));
    --Count;
}

TPendingConnections::TTicket TPendingConnections::TQueues::Victim() const {
    for (const std::map<TStamp, TTicket>& tickets : ByOrder)
        if (!tickets.empty()) return tickets.begin()->second;
    return 0;  // never asked of empty queues: a cap of at least one is full
}

}  // namespace server
