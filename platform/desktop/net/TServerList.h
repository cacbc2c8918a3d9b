#pragma once
// The application servers a desktop may work with, all checked alike (one
// TServerTrust), and the one in use. A connection opens on the server in
// use; when that one cannot be reached, or a connection to it is lost, the
// next one in the list becomes the server in use, and after the last the
// first again. So a desktop stays on a server while it serves, and moves on
// only when it must, never back on its own.
//
// The order is fixed when the list is made: the servers as given (Listed),
// or shuffled once (Random), so that the desktops of a company spread over
// the servers while each one keeps to its own. Like the connections that
// share it, a list is used from the user-interface thread alone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "TServerTrust.h"

struct TServerAddress {
    std::string Host;
    std::uint16_t Port = 0;

    // "host:port", an IPv6 address in brackets.
    std::string Text() const;
    bool operator==(const TServerAddress&) const = default;
};

enum class TServerOrder { Listed, Random };

class TServerList {
public:
    // No server: a connection given this list has none to open.
    TServerList() = default;
    TServerList(std::vector<TServerAddress> servers, TServerTrust trust, TServerOrder order = TServerOrder::Listed);

    // In the order they are tried, from the first.
    const std::vector<TServerAddress>& Servers() const { return servers_; }
    const TServerTrust& Trust() const { return trust_; }
    bool Empty() const { return servers_.empty(); }

    // The index in Servers() of the server in use; only when not Empty().
    std::size_t InUse() const { return inUse_; }
    const TServerAddress& Current() const { return servers_.at(inUse_); }

    // The server at index could not be used or went away: when it is still
    // the one in use, the next one is. A connection that lost a server the
    // list has already left (another connection noticed first) moves
    // nothing, so no server is skipped.
    void Failed(std::size_t index);

    // "a:2111, b:2111", in the order tried.
    std::string Text() const;

private:
    std::vector<TServerAddress> servers_;
    TServerTrust trust_;
    std::size_t inUse_ = 0;
};
