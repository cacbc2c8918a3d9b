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
#include <vector>

#include "TRpcDispatcher.h"
#include "TRpcServer.h"
#include "wire/TFrameReader.h"

namespace server {

class TRpcSession : public std::enable_shared_from_this<TRpcSession> {
public:
    TRpcSession(asio::ip::tcp::socket socket, const TRpcServerConfig& config, TAuthenticator& auth,
                const std::vector<TServerObject*>& objects);
    void Start();

private:
    using TClock = std::chrono::steady_clock;
    // What the running deadline waits for, named in the log when it passes.
    enum class TWait { Nothing, Handshake, NextRequest, RestOfRequest, ClientReading, Lingering };

    void ReadNext();
    void OnRead(const asio::error_code& error, std::size_t bytes);
    void Send(TRpcReply reply);
    void WriteSome();
    void OnWrite(const asio::error_code& error, std::size_t bytes);
    void Linger();
    void OnLingerRead(const asio::error_code& error);

    // Deadlines are plain values that a ticking timer checks, so the many
    // changes of a busy connection cost no timer operations.
    void Await(TWait wait);
    std::chrono::milliseconds Limit(TWait wait) const;
    std::string Reason(TWait wait) const;
    void Tick();
    void Shut(const std::string& reason);

    asio::ip::tcp::socket socket_;
    asio::steady_timer ticker_;
    const TRpcServerConfig& config_;
    std::string peer_;
    TFrameReader reader_;
    TRpcDispatcher dispatcher_;
    TRpcReply reply_;
    std::vector<asio::const_buffer> unsent_;  // of the reply, from firstUnsent_ on
    std::size_t firstUnsent_ = 0;
    TWait waiting_ = TWait::Nothing;
    TClock::time_point deadline_ = TClock::time_point::max();
    bool closed_ = false;
    char drain_[4096];
};

}  // namespace server
