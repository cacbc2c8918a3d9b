#pragma once
// One client connection: reads its requests one at a time, in order, has the
// dispatcher answer each, writes the reply, and enforces the time limits:
// the handshake must be done within HandshakeTimeout, a connection may sit
// idle between calls for IdleTimeout, and a client that stops sending in the
// middle of a message or stops reading its reply for StallTimeout is cut off,
// its reply freed at once. A call of the server object runs once the reply
// budget admits it; meanwhile the session waits on nothing but its ticket,
// and a call not admitted within ReplyMemoryWait gets an error reply instead.
// A request that checks a password waits for its check (TLoginChecks, whose
// own bound on waiting holds meanwhile), and its reply comes back to the
// strand. Everything of a session runs on its own strand.
#include <asio.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "TLoginChecks.h"
#include "TReplyBudget.h"
#include "TRpcDispatcher.h"
#include "TRpcServer.h"
#include "wire/TFrameReader.h"

namespace server {

class TRpcSession : public std::enable_shared_from_this<TRpcSession> {
public:
    TRpcSession(asio::ip::tcp::socket socket, const TRpcServerConfig& config, TLoginChecks& checks,
                const std::vector<TServerObject*>& objects, TReplyBudget& budget);
    ~TRpcSession();
    void Start();

private:
    using TClock = std::chrono::steady_clock;
    // What the running deadline waits for, named in the log when it passes.
    enum class TWait { Nothing, Handshake, NextRequest, RestOfRequest, ClientReading, Lingering, ReplyMemory };

    void ReadNext();
    void OnRead(const asio::error_code& error, std::size_t bytes);
    // A call of the server object waits for room in the reply budget; any
    // other request is answered at once.
    void Answer(msgpack::object_handle message);
    void RunAdmitted();
    void Respond(TRpcAnswer answer);
    void Check(TRpcCheck check);
    void OnDeadline();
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
    void FreeReply();

    asio::ip::tcp::socket socket_;
    asio::steady_timer ticker_;
    const TRpcServerConfig& config_;
    std::string peer_;
    std::string address_;  // what failed logins count by
    TLoginChecks& checks_;
    TFrameReader reader_;
    TRpcDispatcher dispatcher_;
    TReplyBudget& budget_;
    TReplyBudget::TTicket ticket_;
    std::optional<msgpack::object_handle> admissionPending_;  // the call the budget has not admitted yet
    TRpcReply reply_;
    std::vector<asio::const_buffer> unsent_;  // of the reply, from firstUnsent_ on
    std::size_t firstUnsent_ = 0;
    TWait waiting_ = TWait::Nothing;
    TClock::time_point deadline_ = TClock::time_point::max();
    bool closed_ = false;
    char drain_[4096];
};

}  // namespace server
