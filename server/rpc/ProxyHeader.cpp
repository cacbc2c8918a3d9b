/*
 * Reads the binary header that names the client behind a balancer, in two steps that follow the
 * reading of the socket. ProxyHeaderRestBytes checks the fixed part and says how many bytes to
 * read next; ProxiedClient then takes both parts and gives the client's endpoint.
 * BeginsProxyHeader stands apart from them and only looks at a connection's first bytes.
 */
#include "ProxyHeader.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace server {
namespace {

constexpr std::array<std::uint8_t, 12> kSignature = {0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x0D,
                                                     0x0A, 0x51, 0x55, 0x49, 0x54, 0x0A};
constexpr std::string_view kVersion1Start = "PROXY ";

constexpr std::uint8_t kVersion2 = 0x2;
constexpr std::uint8_t kLocal = 0x0, kProxy = 0x1;
constexpr std::uint8_t kInet = 0x1, kInet6 = 0x2;
constexpr std::uint8_t kStream = 0x1;

// The length of the addresses' block: source and destination addresses,
// then source and destination ports.
constexpr std::size_t kInetBlock = 12, kInet6Block = 36;

// High byte first: 0x01 0xBB gives 443. The caller must have made sure that at + 1 lies within
// rest.
std::uint16_t PortAt(std::span<const std::uint8_t> rest, std::size_t at) {
    return static_cast<std::uint16_t>((rest[at] << 8) | rest[at + 1]);
}

// Whether first, however short, agrees with the start of pattern.
template <typename TPattern>
bool StartsAlike(std::span<const std::uint8_t> first, const TPattern& pattern) {
    // Only the bytes both sides have are compared, so "PR" already agrees with "PROXY ". No bytes
    // at all agree with nothing, hence the test of n.
    const std::size_t n = std::min(first.size(), pattern.size());
    return n > 0 && std::equal(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(n), pattern.begin(),
                               [](std::uint8_t a, auto b) { return a == static_cast<std::uint8_t>(b); });
}

std::string Hex(std::uint8_t byte) {
    constexpr char kDigits[] = "0123456789abcdef";
    return {kDigits[byte >> 4], kDigits[byte & 0xF]};
}

}  // namespace

std::size_t ProxyHeaderRestBytes(std::span<const std::uint8_t, kProxyHeaderFixedBytes> fixed) {
    if (!std::equal(kSignature.begin(), kSignature.end(), fixed.begin()))
        throw EProxyHeaderError("it does not begin with the PROXY protocol's version 2 signature");
    const std::uint8_t version = fixed[12] >> 4, command = fixed[12] & 0xF;
    if (version != kVersion2) throw EProxyHeaderError("unknown PROXY protocol version " + std::to_string(version));
    // The message shows the whole byte, version included: command 5 reads as 0x25.
    if (command != kLocal && command != kProxy)
        throw EProxyHeaderError("unknown PROXY protocol command 0x" + Hex(fixed[12]));
    // Widened before the shift; 0x01 0x00 gives 256. The limit itself, 1,024, is still accepted.
    const std::size_t rest = (std::size_t{fixed[14]} << 8) | fixed[15];
    if (rest > kProxyHeaderMaxRestBytes)
        throw EProxyHeaderError("a PROXY header of " + std::to_string(rest) + " bytes, more than the " +
                                std::to_string(kProxyHeaderMaxRestBytes) + " accepted");
    return rest;
}

std::optional<asio::ip::tcp::endpoint> ProxiedClient(std::span<const std::uint8_t, kProxyHeaderFixedBytes> fixed,
                                                     std::span<const std::uint8_t> rest) {
    // The signature and version are not looked at again, so fixed must have passed
    // ProxyHeaderRestBytes first.
    const std::uint8_t command = fixed[12] & 0xF, family = fixed[13] >> 4, transport = fixed[13] & 0xF;
    // Decided before the length is checked, so a LOCAL header with nothing after it is no error.
    if (command == kLocal || transport != kStream || (family != kInet && family != kInet6)) return std::nullopt;
    const std::size_t block = family == kInet ? kInetBlock : kInet6Block;
    // Only too few bytes are an error; anything past the block is left unread.
    if (rest.size() < block)
        throw EProxyHeaderError("a PROXY header of " + std::to_string(rest.size()) + " address bytes, where its " +
                                (family == kInet ? "IPv4" : "IPv6") + " addresses take " + std::to_string(block));
    if (family == kInet) {
        asio::ip::address_v4::bytes_type source;
        std::copy_n(rest.begin(), source.size(), source.begin());
        // The source port follows both addresses: offset 8 for IPv4, and 32 for IPv6 below.
        return asio::ip::tcp::endpoint(asio::ip::address_v4(source), PortAt(rest, 2 * source.size()));
    }
    asio::ip::address_v6::bytes_type source;
    std::copy_n(rest.begin(), source.size(), source.begin());
    return asio::ip::tcp::endpoint(asio::ip::address_v6(source), PortAt(rest, 2 * source.size()));
}

bool BeginsProxyHeader(std::span<const std::uint8_t> first) {
    return StartsAlike(first, kSignature) || StartsAlike(first, kVersion1Start);
}

}  // namespace server
