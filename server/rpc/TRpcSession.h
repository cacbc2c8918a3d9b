#pragma once
// One client connection, over TLS or plain TCP (TByteStream): reads its
// requests one at a time, in order, has the dispatcher answer each, writes
// the reply, and enforces the time limits: the handshake (TLS's and ours)
// must be done within HandshakeTimeout, a connection may sit idle between
// calls for IdleTimeout, and a client that stops sending in the middle of a
// message or stops reading its reply for StallTimeout is cut off, its reply
// freed at once. A reply is read once the client has taken its last byte,
// not when the kernel has taken it: a reply that fits in the socket's send
// buffer still counts as unread while the kernel holds any of it. Until its
// handshake is done the connection counts against the pending caps, which
// may close it to make room for a newer one. A call of the server object runs once the reply
// budget admits it; meanwhile the session waits on nothing but its ticket,
// and a call not admitted within ReplyMemoryWait gets an error reply instead;
// so does a streamed call whose parts outgrow its admission and find no room
// within ReplyMemoryWait (each part is reserved before it goes).
// A request that checks a password waits for its check (TLoginChecks, whose
// own bound on waiting holds meanwhile), and its reply comes back to the
// session's loop. Everything of a session runs on its loop, which one thread
// runs (TRpcServer) for many sessions, but for the calls that may take long
// (as the server object says) and those whose packet streams: such a call
// runs on one of the front end's call loops, so that it holds up no other
// session of its loop, and a streamed one's session writes the parts of its
// packet while the call makes the rest; the parts and then the reply come
// back to the session's loop, in order, and never wait for the client. A
// call streams when the client takes streamed packets, its method may
// stream and its reply is expected big: the connection's last reply to the
// same call (method and arguments) was 1 MiB or more, or there was none
// (TReplyExpectations). One that might stream but is
// expected small, a short list, runs inline, as the quick calls do: the two
// hand-overs between threads would cost more than the call takes.
//
// A connection from a trusted balancer begins with the PROXY protocol's
// header, read before anything else (the TLS handshake included) within the
// handshake's time limit: from then on the session is the client's the
// header names, for the caps, the throttle and the log. From any other peer
// such a header is refused, and the connection closed.
//
// The session reads the requests and hands them over: to the reply budget,
// the password checks, the call loops and the pending caps. Its time limits
// and the watch on what the kernel holds are TSessionDeadlines', its parts
// and replies go out through TReplyWriter; all three run on its loop.
#include <asio.hpp>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ProxyHeader.h"
#include "TByteStream.h"
#include "TEventLoops.h"
#include "TLoginChecks.h"
#include "TPendingConnections.h"
#include "TReplyBudget.h"
#include "TReplyExpectations.h"
#include "TReplyWriter.h"
#include "TRpcDispatcher.h"
#include "TRpcServer.h"
#include "TSessionDeadlines.h"
#include "log/Log.h"
#include "wire/TFrameReader.h"

namespace server {

class TRpcSession : public std::enable_shared_from_this<TRpcSession> {
public:
    TRpcSession(std::unique_ptr<TByteStream> stream, const TRpcServerConfig& config, TLoginChecks& checks,
                const std::vector<TServerObject*>& objects, TReplyBudget& budget, TPendingConnections& pending,
                TEventLoops& callLoops);
    ~TRpcSession();
    // Counts the connection against the pending caps, in the order the
    // connections came; before Start.
    void Admit();
    void Start();  // on the stream's loop

private:
    using TWait = TSessionDeadlines::TWait;

    void OnHeard(const asio::error_code& error);
    void ReadProxyHeader();
    void OnProxyHeader(std::span<const std::uint8_t, kProxyHeaderFixedBytes> fixed, std::span<const std::uint8_t> rest);
    // Whether the bytes come in, unread, begin a PROXY header.
    bool BeginsWithProxyHeader();
    void Begin();
    void OnBegun(const asio::error_code& error);
    void ReadNext();
    void OnRead(const asio::error_code& error, std::size_t bytes);
    // A call of the server object waits for room in the reply budget; any
    // other request is answered at once.
    void Answer(msgpack::object_handle message);
    void RunAdmitted();
    // Given streams, the parts of the call's packet go ahead of its reply.
    void RunOnCallLoop(msgpack::object_handle message, bool streams);
    // The busy answer to a call whose streamed reply found no room to grow.
    EServerError NoRoomFor(const msgpack::object& message) const;
    void FinishCall(TRpcReply reply, bool mayStream);
    void Respond(TRpcAnswer answer);
    void Check(TRpcCheck check);
    void Send(TRpcReply reply);
    void OnReplySent(bool close);
    void Linger();
    void Tick();
    void OnDeadline(TWait passed);
    void Shut(const std::string& reason, ELogLevel level = ELogLevel::Info);

    std::unique_ptr<TByteStream> stream_;
    asio::steady_timer ticker_;  // calls Tick every deadlines_.TickPeriod()
    const TRpcServerConfig& config_;
    std::string peer_;            // how the log names the client
    std::string address_;         // what failed logins count by
    bool sharedAddress_ = false;  // address_ is a balancer's own, which many desktops share
    TLoginChecks& checks_;
    TFrameReader reader_;
    TRpcDispatcher dispatcher_;
    TReplyBudget& budget_;
    TReplyBudget::TTicket ticket_;
    TPendingConnections& pending_;
    TPendingConnections::TTicket pendingTicket_ = 0;
    TEventLoops& callLoops_;
    std::optional<msgpack::object_handle> admissionPending_;  // the call the budget has not admitted yet
    TReplyExpectations expectations_;                         // of the calls that may stream
    std::string streamableCall_;                              // the running call's key, when it may stream
    TSessionDeadlines deadlines_;
    TReplyWriter writer_;
    bool closed_ = false;
};

}  // namespace server
