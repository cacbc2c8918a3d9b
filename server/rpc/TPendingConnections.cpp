#include "TPendingConnections.h"

#include <algorithm>
#include <vector>

namespace server {

TPendingConnections::TPendingConnections(TCaps caps) : caps_(caps) {}

std::string TPendingConnections::AddressKey(const asio::ip::address& peer) {
    if (peer.is_v4()) return peer.to_string();
    const asio::ip::address_v6 v6 = peer.to_v6();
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
        if (caps_.PerAddress > 0)
            while (perAddress_[address] >= caps_.PerAddress) leaving.push_back(Remove(Victim(&address)));
        if (caps_.Total > 0)
            while (entries_.size() >= caps_.Total) leaving.push_back(Remove(Victim(nullptr)));
        ticket = next_++;
        ++perAddress_[address];
        entries_.emplace(ticket, TEntry{std::move(address), TProgress::Silent, std::move(close)});
    }
    for (const TClose& leave : leaving) leave();
    return ticket;
}

void TPendingConnections::Heard(TTicket ticket) { Advance(ticket, TProgress::Heard); }
void TPendingConnections::Spoke(TTicket ticket) { Advance(ticket, TProgress::Spoke); }
void TPendingConnections::Checking(TTicket ticket) { Advance(ticket, TProgress::Checking); }
void TPendingConnections::TurnedAway(TTicket ticket) { Advance(ticket, TProgress::TurnedAway); }

void TPendingConnections::Advance(TTicket ticket, TProgress progress) {
    const std::lock_guard lock(mutex_);
    if (const auto entry = entries_.find(ticket); entry != entries_.end())
        entry->second.Progress = std::max(entry->second.Progress, progress);
}

void TPendingConnections::Leave(TTicket ticket) {
    TClose close;  // released off the lock: it may hold the last reference to its session
    const std::lock_guard lock(mutex_);
    if (const auto entry = entries_.find(ticket); entry != entries_.end()) close = Remove(entry);
}

std::size_t TPendingConnections::Count() const {
    const std::lock_guard lock(mutex_);
    return entries_.size();
}

TPendingConnections::TEntries::iterator TPendingConnections::Victim(const std::string* address) {
    constexpr int First = CloseOrder(TProgress::TurnedAway);
    auto victim = entries_.end();
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
        if (address && entry->second.Address != *address) continue;
        const int order = CloseOrder(entry->second.Progress);
        if (order == First) return entry;
        if (victim == entries_.end() || order < CloseOrder(victim->second.Progress)) victim = entry;
    }
    return victim;
}

TPendingConnections::TClose TPendingConnections::Remove(TEntries::iterator entry) {
    TClose close = std::move(entry->second.Close);
    if (--perAddress_[entry->second.Address] == 0) perAddress_.erase(entry->second.Address);
    entries_.erase(entry);
    return close;
}

}  // namespace server
