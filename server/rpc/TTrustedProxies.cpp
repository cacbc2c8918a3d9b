/*
 * Parses the administrator's entries once into IPv4 and IPv6 networks, then matches a peer against
 * the list of its own family. The constructor gives a bare address a full-length prefix, so
 * Contains has one kind of comparison to make for each family, and empty lists match nobody.
 */
#include "TTrustedProxies.h"

#include <algorithm>

#include "contract/ServerMessages.h"

namespace server {
namespace {

// An address alone is the network of its one address.
std::string WithPrefix(const std::string& entry, const asio::ip::address& address) {
    return entry + (address.is_v4() ? "/32" : "/128");
}

asio::ip::address Unmapped(const asio::ip::address& peer) {
    if (peer.is_v6() && peer.to_v6().is_v4_mapped())
        return asio::ip::make_address_v4(asio::ip::v4_mapped, peer.to_v6());
    return peer;
}

}  // namespace

TTrustedProxies::TTrustedProxies(const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
        asio::error_code error;
        std::string network = entry;
        if (entry.find('/') == std::string::npos) {
            const asio::ip::address address = asio::ip::make_address(entry, error);
            if (!error) network = WithPrefix(entry, address);
        }
        // A bare address that failed to parse skips this, keeping its error for the refusal below.
        if (!error) {
            if (network.find(':') == std::string::npos)
                v4_.push_back(asio::ip::make_network_v4(network, error));
            else
                v6_.push_back(asio::ip::make_network_v6(network, error));
        }
        if (error) throw Refusal<TServerText::TrustedProxyEntry>(entry);
    }
}

bool TTrustedProxies::Contains(const asio::ip::address& peer) const {
    const asio::ip::address address = Unmapped(peer);
    if (address.is_v4())
        return std::any_of(v4_.begin(), v4_.end(), [&](const asio::ip::network_v4& network) {
            return (address.to_v4().to_uint() & network.netmask().to_uint()) == network.network().to_uint();
        });
    return std::any_of(v6_.begin(), v6_.end(), [&](const asio::ip::network_v6& network) {
        const asio::ip::network_v6 own(address.to_v6(), network.prefix_length());
        return own.network() == network.network();
    });
}

}  // namespace server
