#pragma once
// The load balancers allowed to name the client of a connection (the PROXY
// protocol, ProxyHeader.h): addresses or networks, IPv4 or IPv6, as an
// administrator writes them ("10.0.0.5", "10.0.0.0/24", "fd00::/64"). A
// connection from one of them must begin with a PROXY header; a connection
// from anywhere else that begins with one is refused, for whoever can write
// that header can pose as any client. An IPv4 client reached over IPv6 (an
// IPv4-mapped address) is matched as the IPv4 address it is.
#include <asio/ip/address.hpp>
#include <asio/ip/network_v4.hpp>
#include <asio/ip/network_v6.hpp>

#include <string>
#include <vector>

namespace server {

class TTrustedProxies {
public:
    TTrustedProxies() = default;  // none: no connection may carry a header
    // Throws EServerError naming the entry that is neither an address nor
    // an address/prefix.
    explicit TTrustedProxies(const std::vector<std::string>& entries);

    bool Contains(const asio::ip::address& peer) const;
    bool Empty() const { return v4_.empty() && v6_.empty(); }

private:
    std::vector<asio::ip::network_v4> v4_;
    std::vector<asio::ip::network_v6> v6_;
};

}  // namespace server
