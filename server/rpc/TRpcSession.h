#pragma once
// One client connection: reads its requests one at a time, in order, has the
// dispatcher answer each, writes the reply, and enforces the time limits:
// the handshake must be done within HandshakeTimeout, a connection may sit
// idle between calls for IdleTimeout, and a client that stops sending in the
// middle of a message or stops reading its reply for StallTimeout is cut off.
// Everything of a session runs on its own strand.
#include <asio.hpp>

#include <chrono>
#include <memory>
#include <string>

#include "TRpcDispatcher.h"
#include "TRpcServer.h"
#include "net/TFrameReader.h"

namespace server {

class TRpcSession : public std::enable_shared_from_this<TRpcSession> {
public:
    TRpcSession(asio::ip::tcp::socket socket, const TRpcServerConfig& config, TAuthenticator& auth,
                const std::vector<TServerObject*>& objects);
    void Start();

private:
    using TClock = std::chrono::steady_clock;

    void ReadNext();
    void OnRead(const asio::error_code& error, std::size_t bytes);
    void Send(TRpcReply reply);
    void WriteSome();
    void OnWrite(const asio::error_code& error, std::size_t bytes);
    void Linger();
    void OnLingerRead(const asio::error_code& error);

    void Arm(std::chrono::milliseconds limit, std::string reason);
    void Disarm();
    void OnTimer(const asio::error_code& error);
    void Shut(const std::string& reason);

    asio::ip::tcp::socket socket_;
    asio::steady_timer timer_;
    const TRpcServerConfig& config_;
    std::string peer_;
    TFrameReader reader_;
    TRpcDispatcher dispatcher_;
    TRpcReply reply_;
    std::size_t written_ = 0;
    std::string timeoutReason_;
    bool closed_ = false;
    char drain_[4096];
};

}  // namespace server
