/*
 * Plays several kinds of client against a server on 127.0.0.1. OpenConnection and GetPendencias go
 * through TSocketConnection; the others build their requests by hand on a socket from
 * ConnectedSocket. Those number the handshake 1, the packet version request 2 and getPendencias 3,
 * and ReadUntilReplyTo finds a reply by that number. The handshake has to come first on every
 * connection that asks for something. TUnreadRequest and TSlowReader keep their socket for their
 * lifetime, while TryLogin and ConnectAndDrop close theirs before returning.
 */
#include "BenchClients.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "BenchDatabase.h"
#include "protocol/RdmPendenciasContract.h"
#include "wire/RpcMessage.h"
#include "wire/RpcProtocol.h"
#include "wire/TFrameReader.h"

namespace bench {

namespace {

// Connected to 127.0.0.1:port, from source when one is given.
int ConnectedSocket(std::uint16_t port, const char* source = nullptr) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    const auto fail = [&](const std::string& doing) {
        // Saved first, because close may change errno.
        const int error = errno;
        ::close(fd);
        throw std::runtime_error(doing + ": " + std::strerror(error));
    };
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (source) {
        if (::inet_pton(AF_INET, source, &address.sin_addr) != 1) fail(std::string("not an address: ") + source);
        // The port is still 0 here, so the kernel picks a free one. The same structure is then
        // filled again with the server's address.
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            fail(std::string("cannot bind to ") + source);
    }
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        fail("cannot connect to 127.0.0.1:" + std::to_string(port) + (source ? std::string(" from ") + source : ""));
    return fd;
}

void SendAll(int fd, const msgpack::sbuffer& bytes, std::uint16_t port) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a peer that has
        // gone into an EPIPE error, where SIGPIPE would end the process.
        const ssize_t put = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0)
            throw std::runtime_error("sending to 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno));
        sent += static_cast<std::size_t>(put);
    }
}

// Reads messages from fd, at most slice bytes every pause, until the
// response to msgId has come; the bytes read and that response.
std::pair<std::size_t, TRpcResponse> ReadUntilReplyTo(int fd, std::uint32_t msgId, std::size_t slice,
                                                      std::chrono::milliseconds pause, std::uint16_t port) {
    // The reader lives for one call, and bytes received past the reply go with it. Callers
    // therefore send their next request only after this returns.
    TFrameReader reader(std::size_t{1} << 30);
    std::size_t bytes = 0;
    for (;;) {
        // Messages already complete are taken before the next recv, which could otherwise wait for
        // bytes that never come.
        while (std::optional<msgpack::object_handle> message = reader.Next()) {
            const msgpack::object& m = message->get();
            // A MessagePack-RPC response is an array of four: type 1, the call's number, the error
            // and the result. Other messages are passed over, though their bytes are counted.
            if (m.type == msgpack::type::ARRAY && m.via.array.size == 4 && m.via.array.ptr[0].as<int>() == 1 &&
                m.via.array.ptr[1].as<std::uint32_t>() == msgId)
                return {bytes, DecodeResponse(m)};
        }
        const std::span<char> room = reader.Buffer(slice);
        const ssize_t got = ::recv(fd, room.data(), room.size(), 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0)
            throw std::runtime_error("no reply to call " + std::to_string(msgId) + " from 127.0.0.1:" +
                                     std::to_string(port) + ": " + (got == 0 ? "closed" : std::strerror(errno)));
        reader.Consumed(static_cast<std::size_t>(got));
        bytes += static_cast<std::size_t>(got);
        // The sleep sets the pace: 256 KiB every 10 ms is at most 25 MiB a second, less the time
        // spent receiving. A zero pause reads at full speed.
        if (pause.count() > 0) std::this_thread::sleep_for(pause);
    }
}

}  // namespace

std::unique_ptr<TSocketConnection> OpenConnection(std::uint16_t port, const TServerTrust& trust) {
    auto connection = std::make_unique<TSocketConnection>();
    connection->SetHost("127.0.0.1");
    connection->SetPort(port);
    connection->SetServerTrust(trust);
    connection->SetServerName(std::string(protocol::kRdmPendenciasName));
    connection->SetServerGUID(std::string(protocol::kRdmPendenciasGuid));
    connection->SetLogin(Login);
    connection->SetPassword(Password);
    connection->SetThrowException(true);
    // One handshake at a time: the clients of a benchmark open together, all
    // from 127.0.0.1, and the server takes at most 32 connections of one
    // address before their handshake (docs/protocol.md).
    static std::mutex opening;
    std::lock_guard lock(opening);
    connection->Open();
    return connection;
}

std::size_t GetPendencias(TSocketConnection& connection, const std::string& company, const std::string& ie) {
    return connection.AppServer().Call("getPendencias", {company, ie}).AsDataPacket().Size();
}

TRpcResponse TryLogin(const std::string& source, std::uint16_t port, const std::string& login,
                      const std::string& password, const TBenchTls* tls) {
    const int fd = ConnectedSocket(port, source.c_str());
    // Linger on with zero seconds makes each close below send a reset, on the failing paths too.
    const linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    // Set before the TLS handshake, so that its reads are bounded as well. The limit holds for
    // each receive.
    const timeval limit{60, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    // SSL_set_fd does not hand over the socket, so the code closes fd itself and SSL_free releases
    // only the TLS state.
    std::unique_ptr<SSL, decltype(&SSL_free)> ssl(tls ? SSL_new(tls->Context()) : nullptr, &SSL_free);
    const auto fail = [&](const std::string& what) {
        ::close(fd);
        throw std::runtime_error(what + " from " + source + ": " + (errno ? std::strerror(errno) : "closed"));
    };
    if (tls && (!ssl || SSL_set_fd(ssl.get(), fd) != 1 || SSL_connect(ssl.get()) != 1))
        fail("no TLS handshake with 127.0.0.1:" + std::to_string(port));
    const msgpack::sbuffer request =
        EncodeTextRequest(1, RpcProtocol::ConnectMethod,
                          {protocol::kRdmPendenciasName, protocol::kRdmPendenciasGuid, login, password});
    if (tls) {
        if (SSL_write(ssl.get(), request.data(), static_cast<int>(request.size())) != static_cast<int>(request.size()))
            fail("sending the handshake");
    } else {
        try {
            // SendAll throws without closing the socket, which is still this function's to close.
            SendAll(fd, request, port);
        } catch (...) {
            ::close(fd);
            throw;
        }
    }
    TFrameReader reader(1 << 20);
    std::optional<msgpack::object_handle> reply;
    // The first whole message is taken as the reply, since only one request was sent.
    while (!(reply = reader.Next())) {
        const std::span<char> room = reader.Buffer(4096);
        // Cleared so that an orderly close, which leaves errno alone, is reported as "closed" and
        // not under an older error.
        errno = 0;
        const ssize_t got = tls ? SSL_read(ssl.get(), room.data(), static_cast<int>(room.size()))
                                : ::recv(fd, room.data(), room.size(), 0);
        if (got <= 0) fail("no reply to the handshake");
        reader.Consumed(static_cast<std::size_t>(got));
    }
    // Reset, not shut down: as a guessing client leaves.
    ::close(fd);
    return DecodeResponse(reply->get());
}

void ConnectAndDrop(const std::string& source, std::uint16_t port) {
    const int fd = ConnectedSocket(port, source.c_str());
    const linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::send(fd, "\xff\xff\xff\xff", 4, MSG_NOSIGNAL);  // a frame no server takes
    ::close(fd);
}

TUnreadRequest::TUnreadRequest(std::uint16_t port, const std::string& company, const std::string& ie)
    : fd_(ConnectedSocket(port)) {
    // The destructor does not run when the constructor throws, so the socket is closed here.
    try {
        SendAll(fd_,
                EncodeTextRequest(1, RpcProtocol::ConnectMethod,
                                  {protocol::kRdmPendenciasName, protocol::kRdmPendenciasGuid, Login, Password}),
                port);
        // Goes ahead of the list request, so that the server meets the wish for streamed packets
        // before it is asked for the list.
        SendAll(fd_,
                EncodeRequest(
                    {2, std::string(RpcProtocol::PacketVersionMethod), {Variant(RpcProtocol::StreamedPacketVersion)}}),
                port);
        SendAll(fd_, EncodeTextRequest(3, "getPendencias", {company, ie}), port);
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

TUnreadRequest::~TUnreadRequest() { ::close(fd_); }

TSlowReader::TSlowReader(std::uint16_t port, TPace pace) : fd_(ConnectedSocket(port)), port_(port), pace_(pace) {
    try {
        static std::mutex opening;
        // Held until the handshake's reply is in, so slow readers open one after another.
        std::lock_guard lock(opening);
        SendAll(fd_,
                EncodeTextRequest(1, RpcProtocol::ConnectMethod,
                                  {protocol::kRdmPendenciasName, protocol::kRdmPendenciasGuid, Login, Password}),
                port);
        // Read without a pause: the pace is for the list alone.
        const TRpcResponse connected = ReadUntilReplyTo(fd_, 1, 4096, {}, port).second;
        if (connected.Error) throw std::runtime_error("handshake refused: " + *connected.Error);
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

TSlowReader::~TSlowReader() { ::close(fd_); }

// The same call numbers serve every Read, which works because each reply is read to its end before
// the next request goes out. Bytes counts what arrives after getPendencias is sent, not the reply
// to the version request. Any error reply is reported as Busy; only a failing connection throws.
TSlowReader::TOutcome TSlowReader::Read(const std::string& company, const std::string& ie, bool streamed) {
    if (streamed) {
        SendAll(fd_,
                EncodeRequest(
                    {2, std::string(RpcProtocol::PacketVersionMethod), {Variant(RpcProtocol::StreamedPacketVersion)}}),
                port_);
        ReadUntilReplyTo(fd_, 2, 4096, {}, port_);
    }
    SendAll(fd_, EncodeTextRequest(3, "getPendencias", {company, ie}), port_);
    const auto [bytes, reply] = ReadUntilReplyTo(fd_, 3, pace_.SliceBytes, pace_.Every, port_);
    return {bytes, reply.Error.has_value()};
}

}  // namespace bench
