#pragma once
// The header of the PROXY protocol, version 2: the binary block a TCP load
// balancer (HAProxy's "send-proxy-v2") writes before a connection's own
// bytes, to tell the server which client the connection is for. Layout, all
// numbers big-endian:
//   12 bytes  signature 0D 0A 0D 0A 00 0D 0A 51 55 49 54 0A
//    1 byte   version (high 4 bits, 2) and command (low 4 bits: 0 LOCAL, 1 PROXY)
//    1 byte   address family (high 4 bits: 0 unspecified, 1 IPv4, 2 IPv6, 3 unix)
//             and transport (low 4 bits: 0 unspecified, 1 stream, 2 datagram)
//    2 bytes  length of what follows
//   then      IPv4: source, destination (4 bytes each), source and destination
//             ports (2 each); IPv6: the same with 16-byte addresses; any bytes
//             after the addresses are extensions (TLVs), which are skipped.
// LOCAL is the balancer's own connection (its health checks); a family or
// transport other than TCP over IPv4 or IPv6 carries no address to use: in
// both the connection counts as the balancer's own, as the protocol says.
// Version 1, the text form, is not accepted: a balancer can always send 2.
#include <asio/ip/tcp.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>

namespace server {

// A header that is not one: the message says what was wrong, for the log.
class EProxyHeaderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The part before the addresses, which gives their length.
inline constexpr std::size_t kProxyHeaderFixedBytes = 16;
// More than any addresses with the extensions a balancer sends: a longer
// header is refused rather than buffered.
inline constexpr std::size_t kProxyHeaderMaxRestBytes = 1024;

// The length of what follows the fixed part; throws EProxyHeaderError when
// the fixed part is not that of a version 2 header with a known command.
std::size_t ProxyHeaderRestBytes(std::span<const std::uint8_t, kProxyHeaderFixedBytes> fixed);

// The client's address and port the header names; nullopt when the
// connection is the balancer's own (see above). Throws EProxyHeaderError
// when rest is too short for the addresses its family has.
std::optional<asio::ip::tcp::endpoint> ProxiedClient(std::span<const std::uint8_t, kProxyHeaderFixedBytes> fixed,
                                                     std::span<const std::uint8_t> rest);

// Whether a connection's first bytes begin a PROXY header of either
// version (however few have come), which only a trusted balancer may send.
bool BeginsProxyHeader(std::span<const std::uint8_t> first);

}  // namespace server
