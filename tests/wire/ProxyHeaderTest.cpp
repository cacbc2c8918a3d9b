// A balancer's PROXY header (version 2): what it says, what is refused, and
// what the server does with it: the throttle and the caps count each client
// it names, and nobody but a trusted balancer may send one.
#include <gtest/gtest.h>

#include "WireFakes.h"
#include "contract/EServerError.h"
#include "rpc/ProxyHeader.h"
#include "rpc/TTrustedProxies.h"

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

namespace {

const Bytes kSignature = {0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x0D, 0x0A, 0x51, 0x55, 0x49, 0x54, 0x0A};

// A header: version-and-command, family-and-transport, then the rest.
Bytes Header(std::uint8_t command, std::uint8_t family, const Bytes& rest) {
    Bytes header = kSignature;
    // The length counts only what follows the 16 fixed bytes, high byte first: 12 gives 0x00 0x0C,
    // 1025 gives 0x04 0x01. It is taken from rest, so a header whose addresses are cut short still
    // agrees with its own length, and is refused for what its family needs.
    header.insert(header.end(), {command, family, static_cast<std::uint8_t>(rest.size() >> 8),
                                 static_cast<std::uint8_t>(rest.size() & 0xFF)});
    header.insert(header.end(), rest.begin(), rest.end());
    return header;
}

// PROXY over TCP/IPv4 from a.b.c.d:port to 127.0.0.1:2111.
Bytes FromV4(std::array<std::uint8_t, 4> client, std::uint16_t port, const Bytes& extensions = {}) {
    Bytes rest(client.begin(), client.end());
    // Both addresses come before both ports, and ports go high byte first: 40001 becomes 0x9C
    // 0x41. With the client's four bytes this makes the 12 that IPv4 addresses take.
    rest.insert(rest.end(),
                {127, 0, 0, 1, static_cast<std::uint8_t>(port >> 8), static_cast<std::uint8_t>(port), 0x08, 0x3F});
    rest.insert(rest.end(), extensions.begin(), extensions.end());
    // 0x21 is version 2 with the command PROXY, 0x11 is IPv4 over a stream. Extensions are counted
    // in the length, so a reader must pass them to reach the client's own bytes.
    return Header(0x21, 0x11, rest);
}

// What a header says: the client, "own" for the balancer's own
// connection, or the error.
std::string Reading(const Bytes& header) {
    try {
        // The fixed-size span below needs that many bytes to be there, so a shorter header has to
        // return first. No case expects "short" or "length", so a header built with the wrong size
        // fails its case.
        if (header.size() < server::kProxyHeaderFixedBytes) return "short";
        const std::span<const std::uint8_t, server::kProxyHeaderFixedBytes> fixed(header.data(),
                                                                                  server::kProxyHeaderFixedBytes);
        const std::size_t rest = server::ProxyHeaderRestBytes(fixed);
        // The announced length is compared with the bytes at hand before subspan, which must not
        // reach past the end.
        if (header.size() != server::kProxyHeaderFixedBytes + rest) return "length";
        const auto client =
            server::ProxiedClient(fixed, std::span(header).subspan(server::kProxyHeaderFixedBytes, rest));
        return client ? client->address().to_string() + " " + std::to_string(client->port()) : "own";
    } catch (const server::EProxyHeaderError& e) {
        return std::string("error: ") + e.what();
    }
}

// Built from the range, not from a C string, because the signature itself holds a zero byte at
// index 4.
std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

TEST(ProxyHeader, ReadsTheClientOrTheBalancersOwnConnection) {
    Bytes v6(36, 0);
    // The 36 bytes are two addresses of 16 and two ports of 2, so the client's address fills 0 to
    // 15 and its port stands at 32 and 33.
    v6[0] = 0x20, v6[1] = 0x01, v6[2] = 0x0d, v6[3] = 0xb8, v6[15] = 0x07;  // 2001:db8::7
    v6[32] = 0xC3, v6[33] = 0x50;                                           // port 50000
    Bytes badVersion = FromV4({1, 2, 3, 4}, 5);
    // Byte 12, right after the signature, has the version in its high half and the command in its
    // low half: 0x11 is version 1 with a known command, 0x2F below is version 2 with an unknown
    // one. The rest of each header stays valid, so only the changed byte can bring the error.
    badVersion[12] = 0x11;
    Bytes badCommand = FromV4({1, 2, 3, 4}, 5);
    badCommand[12] = 0x2F;
    Bytes badSignature = FromV4({1, 2, 3, 4}, 5);
    badSignature[7] = 'q';
    // LOCAL reads as "own" even when address bytes follow, and so do a datagram transport and a
    // unix socket: they name no client to count, but are not refused.
    const struct {
        const char* Name;
        Bytes Header;
        std::string Reading;
    } cases[] = {
        {"TCP over IPv4", FromV4({198, 51, 100, 7}, 40001), "198.51.100.7 40001"},
        {"TCP over IPv6", Header(0x21, 0x21, v6), "2001:db8::7 50000"},
        {"extensions after the addresses are skipped", FromV4({198, 51, 100, 7}, 1, {0x04, 0x00, 0x01, 0x00}),
         "198.51.100.7 1"},
        {"LOCAL: a health check", Header(0x20, 0x00, {}), "own"},
        {"LOCAL with addresses", Header(0x20, 0x11, Bytes(12, 1)), "own"},
        {"unspecified family", Header(0x21, 0x00, {}), "own"},
        {"datagram transport", Header(0x21, 0x12, Bytes(12, 1)), "own"},
        {"a unix socket's addresses", Header(0x21, 0x31, Bytes(216, 0)), "own"},
        {"IPv4 addresses cut short", Header(0x21, 0x11, Bytes(11, 1)),
         "error: a PROXY header of 11 address bytes, where its IPv4 addresses take 12"},
        {"IPv6 addresses cut short", Header(0x21, 0x21, Bytes(12, 1)),
         "error: a PROXY header of 12 address bytes, where its IPv6 addresses take 36"},
        {"version 1", badVersion, "error: unknown PROXY protocol version 1"},
        {"unknown command", badCommand, "error: unknown PROXY protocol command 0x2f"},
        {"no signature", badSignature, "error: it does not begin with the PROXY protocol's version 2 signature"},
        {"too long", Header(0x21, 0x11, Bytes(1025, 0)),
         "error: a PROXY header of 1025 bytes, more than the 1024 accepted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Reading(c.Header), c.Reading);
    }
}

TEST(ProxyHeader, TellsAHeadersFirstBytesFromAClients) {
    // A part of a signature is enough for true, since the first read may bring a single byte, but
    // no bytes at all give false. Version 1 is recognised here too, although only version 2 can be
    // read. The five-byte case gives its length because it ends in a zero byte, where a C string
    // would stop.
    const struct {
        const char* Name;
        std::string First;
        bool Begins;
    } cases[] = {
        {"version 2, whole", Text(FromV4({1, 2, 3, 4}, 5)), true},
        {"version 2, one byte come", "\r", true},
        {"version 2, five bytes come", std::string("\r\n\r\n\0", 5), true},
        {"version 1", "PROXY TCP4 1.2.3.4 5.6.7.8 1 2\r\n", true},
        {"version 1, two bytes come", "PR", true},
        {"a TLS ClientHello", "\x16\x03\x01\x02\x00", false},
        {"a msgpack request", "\x94\x00\x01\xA8$connect", false},
        {"a line that only starts alike", "\r\n\r\nX", false},
        {"nothing yet", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const Bytes first(c.First.begin(), c.First.end());
        EXPECT_EQ(server::BeginsProxyHeader(first), c.Begins);
    }
}

TEST(TTrustedProxies, MatchesAddressesAndNetworksAsWritten) {
    const server::TTrustedProxies proxies({"10.0.0.5", "192.168.8.0/22", "fd00:1::/64", "::1"});
    const struct {
        const char* Peer;
        bool Trusted;
    } cases[] = {
        {"10.0.0.5", true},      {"10.0.0.6", false},       {"192.168.11.255", true},
        {"192.168.12.0", false}, {"fd00:1::abcd", true},    {"fd00:2::1", false},
        {"::1", true},           {"::ffff:10.0.0.5", true}, {"::ffff:10.0.0.6", false},
        {"127.0.0.1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Peer);
        EXPECT_EQ(proxies.Contains(asio::ip::make_address(c.Peer)), c.Trusted);
    }
    // A list made with no entries trusts nobody, not even the loopback address.
    EXPECT_FALSE(server::TTrustedProxies().Contains(asio::ip::make_address("127.0.0.1")));
    // An entry that cannot be read must throw, not be dropped: an incomplete address, prefixes
    // past 32 and 128 bits, a host name and an empty entry. The message quotes the entry as
    // written.
    for (const char* wrong : {"10.0.0", "10.0.0.0/33", "balancer.local", "fd00::/129", ""}) {
        SCOPED_TRACE(wrong);
        try {
            server::TTrustedProxies{{wrong}};
            ADD_FAILURE() << "accepted";
        } catch (const server::EServerError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("O proxy confiável ") + wrong +
                                                 " não é um endereço IP nem uma rede no formato endereço/prefixo "
                                                 "(como 10.0.0.0/24).");
        }
    }
}

namespace {

// The server trusts the balancer at 127.0.0.2; desktops behind it fail
// their logins until the throttle blocks them.
server::TRpcServerConfig BehindABalancer() {
    server::TRpcServerConfig config = TestConfig();
    config.TrustedProxies = server::TTrustedProxies({"127.0.0.2"});
    // With one free failure the first wrong login already brings a wait of 1 s, and the second
    // brings the block, which keeps the test to one short sleep for each address.
    config.LoginChecks.Throttle.FreeFailures = 1;
    config.LoginChecks.Throttle.BlockAfter = 2;
    config.LoginChecks.Throttle.BlockFor = 60s;
    return config;
}

// A login through the balancer for the client it names, or "closed".
std::string LoginVia(std::uint16_t port, const Bytes& header, const char* login, const char* password) {
    TRawClient client(port, 0, "127.0.0.2");
    client.Send(Text(header));
    client.Send(EncodeTextRequest(1, "$login", {login, password}));
    const std::optional<TRpcResponse> reply = client.Receive();
    if (!reply) return "closed";
    return reply->Error.value_or("accepted");
}

}  // namespace

TEST(TRpcServer, CountsFailedLoginsByTheClientTheBalancerNames) {
    testing::internal::CaptureStderr();
    {
        // The inner scope destroys the server before the log is read below.
        TServerThread server(BehindABalancer());
        const Bytes guesser = FromV4({198, 51, 100, 7}, 40001), desktop = FromV4({198, 51, 100, 8}, 40002);
        // Two wrong guesses for rui, the second past the first's wait of 1 s,
        // block the guesser's address.
        EXPECT_EQ(LoginVia(server.Port(), guesser, "rui", "wrong"), "Login ou senha recusados.");
        // A second guess within the wait of 1 s would be turned away unchecked and would not bring
        // the count to two.
        std::this_thread::sleep_for(1100ms);
        EXPECT_EQ(LoginVia(server.Port(), guesser, "rui", "wrong"), "Login ou senha recusados.");
        // Ana's password is right and she has no failures, so only the address can refuse her.
        // Just the beginning is compared, because the seconds left depend on timing.
        EXPECT_EQ(LoginVia(server.Port(), guesser, "ana", "s3cret")
                      .rfind("Houve logins recusados demais vindos deste computador.", 0),
                  0u);
        // Another desktop behind the same balancer is not held back.
        EXPECT_EQ(LoginVia(server.Port(), desktop, "ana", "s3cret"), "accepted");
        // The balancer's own connections share its address, which a block
        // of theirs names as the balancer's, not this computer's.
        const Bytes own = Header(0x20, 0x00, {});
        EXPECT_EQ(LoginVia(server.Port(), own, "ana", "s3cret"), "accepted");
        // Eva is a login without failures. Rui's already has two, so a guess for him would meet
        // his login's own block instead of a password check.
        EXPECT_EQ(LoginVia(server.Port(), own, "eva", "wrong"), "Login ou senha recusados.");
        std::this_thread::sleep_for(1100ms);
        EXPECT_EQ(LoginVia(server.Port(), own, "eva", "wrong"), "Login ou senha recusados.");
        // Ana logged in from this address a moment ago, yet is refused: having succeeded there
        // spares her a block of her login, not one of the address.
        EXPECT_EQ(LoginVia(server.Port(), own, "ana", "s3cret")
                      .rfind("Houve logins recusados demais vindos do balanceador de carga, que atende vários "
                             "computadores.",
                             0),
                  0u);
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Contains(log, "address 198.51.100.7 blocked for 60 s after 2 failed logins")) << log;
    // The balancer's port differs from run to run, so the match stops at the colon.
    EXPECT_TRUE(Contains(log, "127.0.0.2:")) << log;
    EXPECT_TRUE(Contains(log, ": proxies 198.51.100.8:40002 via 127.0.0.2:")) << log;
}

TEST(TRpcServer, RefusesAProxyHeaderFromAnyoneElseAndABadOneFromTheBalancer) {
    testing::internal::CaptureStderr();
    {
        TServerThread server(BehindABalancer());
        // The header is well formed; only the peer's address, which is not on the list, makes the
        // server close the connection.
        TRawClient stranger(server.Port(), 0, "127.0.0.1");
        stranger.Send(Text(FromV4({198, 51, 100, 8}, 1)));
        stranger.Send(EncodeTextRequest(1, "$login", {"ana", "s3cret"}));
        EXPECT_FALSE(stranger.Receive().has_value()) << "a header from an untrusted peer was taken";

        TRawClient balancer(server.Port(), 0, "127.0.0.2");
        // The login is valid too, but from a trusted address a header is required, so its first
        // bytes are refused as a bad one.
        balancer.Send(EncodeTextRequest(1, "$login", {"ana", "s3cret"}));
        EXPECT_FALSE(balancer.Receive().has_value()) << "the balancer's connection came without its header";
        // After both refusals an ordinary connection still logs in and calls.
        EXPECT_EQ(ConnectionTo(server.Port())->AppServer().Call("whoami", {}).AsString(), "ana");
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Contains(log, "closed (a PROXY header, from an address not listed as a trusted proxy)")) << log;
    EXPECT_TRUE(Contains(log, "closed (not a PROXY header from a trusted proxy: it does not begin with")) << log;
}
