#include "TRpcSession.h"

#include "RpcLog.h"
#include "net/EWireError.h"

namespace server {
namespace {

constexpr std::size_t ReadChunkBytes = 64 * 1024;
// After a refusal the client may still be sending; reading that off for a
// moment lets the refusal reach it instead of being lost in a reset.
constexpr std::chrono::milliseconds LingerTime{1000};

std::string PeerOf(const asio::ip::tcp::socket& socket) {
    asio::error_code error;
    const auto endpoint = socket.remote_endpoint(error);
    if (error) return "unknown peer";
    return endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
}

std::string Ms(std::chrono::milliseconds limit) { return std::to_string(limit.count()) + " ms"; }

}  // namespace

TRpcSession::TRpcSession(asio::ip::tcp::socket socket, const TRpcServerConfig& config, TAuthenticator& auth,
                         const std::vector<TServerObject*>& objects)
    : socket_(std::move(socket)),
      timer_(socket_.get_executor()),
      config_(config),
      peer_(PeerOf(socket_)),
      reader_(config.MaxFrameBytes),
      dispatcher_(auth, objects, peer_) {}

void TRpcSession::Start() {
    LogRpc(peer_ + ": connected");
    asio::error_code ignored;
    socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
    Arm(config_.HandshakeTimeout, "no handshake within " + Ms(config_.HandshakeTimeout));
    ReadNext();
}

void TRpcSession::ReadNext() {
    std::optional<msgpack::object_handle> message;
    try {
        message = reader_.Next();
    } catch (const EWireError& e) {
        Send(dispatcher_.Refuse(e.Message()));
        return;
    }
    if (message) {
        Disarm();
        Send(dispatcher_.Handle(message->get()));
        return;
    }
    const std::span<char> room = reader_.Buffer(ReadChunkBytes);
    socket_.async_read_some(asio::buffer(room.data(), room.size()),
                            [self = shared_from_this()](const asio::error_code& error, std::size_t bytes) {
                                self->OnRead(error, bytes);
                            });
}

void TRpcSession::OnRead(const asio::error_code& error, std::size_t bytes) {
    if (closed_) return;
    if (error) {
        Shut(error == asio::error::eof ? "closed by the client" : "read failed: " + error.message());
        return;
    }
    reader_.Consumed(bytes);
    // Within the handshake its own deadline holds; later, each piece of a
    // message that has begun must follow the last one within StallTimeout.
    if (dispatcher_.Authenticated() && reader_.InFrame())
        Arm(config_.StallTimeout, "the client stalled in the middle of a message for " + Ms(config_.StallTimeout));
    ReadNext();
}

void TRpcSession::Send(TRpcReply reply) {
    reply_ = std::move(reply);
    written_ = 0;
    WriteSome();
}

void TRpcSession::WriteSome() {
    Arm(config_.StallTimeout, "the client did not read its reply for " + Ms(config_.StallTimeout));
    socket_.async_write_some(asio::buffer(reply_.Bytes.data() + written_, reply_.Bytes.size() - written_),
                             [self = shared_from_this()](const asio::error_code& error, std::size_t bytes) {
                                 self->OnWrite(error, bytes);
                             });
}

void TRpcSession::OnWrite(const asio::error_code& error, std::size_t bytes) {
    if (closed_) return;
    if (error) {
        Shut("write failed: " + error.message());
        return;
    }
    written_ += bytes;
    if (written_ < reply_.Bytes.size()) {
        WriteSome();
        return;
    }
    reply_.Bytes.clear();
    if (reply_.Close) {
        Linger();
        return;
    }
    if (dispatcher_.Authenticated())
        Arm(config_.IdleTimeout, "idle for " + Ms(config_.IdleTimeout));
    ReadNext();
}

void TRpcSession::Linger() {
    asio::error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    Arm(LingerTime, "after the refusal");
    socket_.async_read_some(asio::buffer(drain_), [self = shared_from_this()](const asio::error_code& error,
                                                                              std::size_t) {
        self->OnLingerRead(error);
    });
}

void TRpcSession::OnLingerRead(const asio::error_code& error) {
    if (closed_) return;
    if (error) {
        Shut("after the refusal");
        return;
    }
    socket_.async_read_some(asio::buffer(drain_), [self = shared_from_this()](const asio::error_code& error,
                                                                              std::size_t) {
        self->OnLingerRead(error);
    });
}

void TRpcSession::Arm(std::chrono::milliseconds limit, std::string reason) {
    timeoutReason_ = std::move(reason);
    timer_.expires_after(limit);
    timer_.async_wait([self = shared_from_this()](const asio::error_code& error) { self->OnTimer(error); });
}

void TRpcSession::Disarm() { timer_.expires_at(TClock::time_point::max()); }

void TRpcSession::OnTimer(const asio::error_code& error) {
    // A wait that was replaced, or one that fired just before it was.
    if (error || closed_ || timer_.expiry() > TClock::now()) return;
    Shut(timeoutReason_);
}

void TRpcSession::Shut(const std::string& reason) {
    if (closed_) return;
    closed_ = true;
    LogRpc(peer_ + ": closed (" + reason + ")");
    asio::error_code ignored;
    timer_.cancel();
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
}

}  // namespace server
