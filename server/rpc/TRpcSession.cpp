#include "TRpcSession.h"

#include <asio/ssl/error.hpp>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <array>
#include <span>
#include <vector>

#include "ReplyMemory.h"
#include "RpcLog.h"
#include "contract/ServerMessages.h"
#include "wire/EWireError.h"

namespace server {
namespace {

constexpr std::size_t ReadChunkBytes = 64 * 1024;

std::string Named(const asio::ip::tcp::endpoint& endpoint) {
    return endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
}

std::string PeerOf(const asio::ip::tcp::socket& socket) {
    asio::error_code error;
    const auto endpoint = socket.remote_endpoint(error);
    return error ? "unknown peer" : Named(endpoint);
}

asio::ip::address AddressOf(const asio::ip::tcp::socket& socket) {
    asio::error_code error;
    return socket.remote_endpoint(error).address();
}

// The bytes of a PROXY header, kept until it has been read whole.
struct TProxyHeaderBytes {
    std::array<std::uint8_t, kProxyHeaderFixedBytes> Fixed;
    std::vector<std::uint8_t> Rest;
};

}  // namespace

TRpcSession::TRpcSession(std::unique_ptr<TByteStream> stream, const TRpcServerConfig& config, TLoginChecks& checks,
                         const std::vector<TServerObject*>& objects, TReplyBudget& budget, TPendingConnections& pending,
                         TEventLoops& callLoops)
    : stream_(std::move(stream)),
      ticker_(stream_->Socket().get_executor()),
      config_(config),
      peer_(PeerOf(stream_->Socket())),
      // An IPv6 client is counted by its /64, as the pending caps count it.
      address_(TPendingConnections::AddressKey(AddressOf(stream_->Socket()))),
      checks_(checks),
      reader_(config.MaxHandshakeFrameBytes),
      dispatcher_(objects, peer_),
      budget_(budget),
      pending_(pending),
      callLoops_(callLoops),
      // The descriptor is read at each look: a closed socket's -1 counts as nothing held.
      deadlines_(config, [&socket = stream_->Socket()] { return KernelQueuedBytes(socket.native_handle()); }),
      writer_(*stream_, deadlines_, budget_, ticket_,
              {[this] { return std::shared_ptr<const void>(shared_from_this()); },
               [this](const asio::error_code& error) { Shut("write failed: " + error.message()); },
               [this](bool close) { OnReplySent(close); }}) {}

TRpcSession::~TRpcSession() {
    budget_.Leave(ticket_);
    pending_.Leave(pendingTicket_);
}

void TRpcSession::Admit() {
    asio::ip::tcp::socket& socket = stream_->Socket();
    pendingTicket_ = pending_.Admit(AddressOf(socket), [weak = weak_from_this(), loop = socket.get_executor()] {
        asio::post(loop, [weak] {
            const auto self = weak.lock();
            if (self && !self->dispatcher_.Authenticated())
                self->Shut("closed to make room for newer connections: too many have not finished their handshake");
        });
    });
    // A client's first bytes have often come by the time it is accepted:
    // counted at once, it is not taken for a silent socket while it waits
    // for its loop on a busy server.
    int waiting = 0;
    if (::ioctl(socket.native_handle(), FIONREAD, &waiting) == 0 && waiting > 0) pending_.Heard(pendingTicket_);
}

void TRpcSession::Start() {
    if (closed_) return;  // made room for a newer one before it started
    LogRpc(peer_ + ": connected");
    asio::error_code ignored;
    stream_->Socket().set_option(asio::ip::tcp::no_delay(true), ignored);
    deadlines_.Await(TWait::Handshake);
    Tick();
    // The first bytes tell a client from a silent socket, for the caps.
    stream_->Socket().async_wait(asio::socket_base::wait_read,
                                 [self = shared_from_this()](const asio::error_code& error) { self->OnHeard(error); });
}

void TRpcSession::OnHeard(const asio::error_code& error) {
    if (closed_) return;
    if (error) {
        Shut("read failed: " + error.message());
        return;
    }
    pending_.Heard(pendingTicket_);
    if (config_.TrustedProxies.Contains(AddressOf(stream_->Socket()))) {
        ReadProxyHeader();
        return;
    }
    if (BeginsWithProxyHeader()) {
        Shut("a PROXY header, from an address not listed as a trusted proxy", ELogLevel::Warning);
        return;
    }
    Begin();
}

// Read off the TCP socket itself: the TLS stream over it has read nothing yet.
void TRpcSession::ReadProxyHeader() {
    auto header = std::make_shared<TProxyHeaderBytes>();
    asio::async_read(stream_->Socket(), asio::buffer(header->Fixed),
                     [self = shared_from_this(), header](const asio::error_code& error, std::size_t) {
                         if (self->closed_) return;
                         if (error) return self->Shut("reading its PROXY header failed: " + error.message());
                         try {
                             header->Rest.resize(ProxyHeaderRestBytes(header->Fixed));
                         } catch (const EProxyHeaderError& e) {
                             return self->Shut(std::string("not a PROXY header from a trusted proxy: ") + e.what(),
                                               ELogLevel::Warning);
                         }
                         asio::async_read(self->stream_->Socket(), asio::buffer(header->Rest),
                                          [self, header](const asio::error_code& error, std::size_t) {
                                              if (self->closed_) return;
                                              if (error)
                                                  return self->Shut("reading its PROXY header failed: " +
                                                                    error.message());
                                              self->OnProxyHeader(header->Fixed, header->Rest);
                                          });
                     });
}

void TRpcSession::OnProxyHeader(std::span<const std::uint8_t, kProxyHeaderFixedBytes> fixed,
                                std::span<const std::uint8_t> rest) {
    std::optional<asio::ip::tcp::endpoint> client;
    try {
        client = ProxiedClient(fixed, rest);
    } catch (const EProxyHeaderError& e) {
        return Shut(std::string("not a PROXY header from a trusted proxy: ") + e.what(), ELogLevel::Warning);
    }
    if (!client) {
        sharedAddress_ = true;  // the balancer's own connection: its health check, say
        return Begin();
    }
    const std::string proxy = peer_;
    peer_ = Named(*client) + " via " + proxy;
    address_ = TPendingConnections::AddressKey(client->address());
    pending_.Readdress(pendingTicket_, client->address());
    LogRpc(proxy + ": proxies " + peer_);
    Begin();
}

bool TRpcSession::BeginsWithProxyHeader() {
    std::array<std::uint8_t, 8> first;
    const ssize_t got = ::recv(stream_->Socket().native_handle(), first.data(), first.size(), MSG_PEEK | MSG_DONTWAIT);
    return got > 0 && BeginsProxyHeader(std::span(first.data(), static_cast<std::size_t>(got)));
}

void TRpcSession::Begin() {
    stream_->AsyncBegin([self = shared_from_this()](const asio::error_code& error) { self->OnBegun(error); });
}

void TRpcSession::OnBegun(const asio::error_code& error) {
    if (closed_) return;
    if (error == NotTlsError()) {
        Send(dispatcher_.Refuse(Refusal<TServerText::TlsRequired>()));
        return;
    }
    if (error) {
        Shut("TLS handshake failed: " + error.message());
        return;
    }
    pending_.Secured(pendingTicket_);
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
        Answer(std::move(*message));
        return;
    }
    const std::span<char> room = reader_.Buffer(ReadChunkBytes);
    stream_->AsyncReadSome(asio::buffer(room.data(), room.size()),
                           [self = shared_from_this()](const asio::error_code& error, std::size_t bytes) {
                               self->OnRead(error, bytes);
                           });
}

void TRpcSession::OnRead(const asio::error_code& error, std::size_t bytes) {
    if (closed_) return;
    if (error) {
        const bool ended = error == asio::error::eof || error == asio::ssl::error::stream_truncated;
        Shut(ended ? "closed by the client" : "read failed: " + error.message());
        return;
    }
    reader_.Consumed(bytes);
    // Within the handshake its own deadline holds; later, each piece of a
    // message that has begun must follow the last one within StallTimeout.
    if (dispatcher_.Authenticated() && reader_.InFrame()) deadlines_.Await(TWait::RestOfRequest);
    ReadNext();
}

void TRpcSession::Answer(msgpack::object_handle message) {
    deadlines_.Await(TWait::Nothing);
    if (!dispatcher_.Authenticated()) pending_.Spoke(pendingTicket_);
    const std::optional<std::string_view> method = dispatcher_.ObjectMethod(message.get());
    if (!method) {
        Respond(dispatcher_.Handle(message.get()));
        return;
    }
    admissionPending_ = std::move(message);
    // Called on the thread that made room, so the call is posted back to
    // this session's loop; a session gone meanwhile has left the budget.
    const bool now = budget_.Ask(ticket_, *method, dispatcher_.MayAnswerBig(*method),
                                 [weak = weak_from_this(), loop = stream_->Socket().get_executor()] {
                                     asio::post(loop, [weak] {
                                         if (const auto self = weak.lock()) self->RunAdmitted();
                                     });
                                 });
    if (now)
        RunAdmitted();
    else
        deadlines_.Await(TWait::ReplyMemory);
}

// A call that may stream leaves the loop only when it streams: a short list
// takes less than the two hand-overs between threads would cost. Any other
// leaves it when the server object says it may take long.
void TRpcSession::RunAdmitted() {
    if (closed_ || !admissionPending_) return;
    msgpack::object_handle message = std::move(*admissionPending_);
    admissionPending_.reset();
    deadlines_.Await(TWait::Nothing);
    const std::string_view method = *dispatcher_.ObjectMethod(message.get());
    const bool mayStream = dispatcher_.MayStream(method);
    if (mayStream) streamableCall_ = TRpcDispatcher::CallKey(message.get());
    if (mayStream ? expectations_.ExpectBig(streamableCall_) : dispatcher_.MayTakeLong(method))
        return RunOnCallLoop(std::move(message), mayStream);
    FinishCall(std::get<TRpcReply>(dispatcher_.Handle(message.get())), mayStream);  // a quick call, or a short list
}

// Meanwhile the session's loop only writes the parts, if the call streams,
// and keeps the time limits: nothing else touches the dispatcher until the
// call has finished, for the next request is read only after its reply is sent.
// Each part is reserved in the budget before it goes, and the packet being
// built before it grows, whole or not: a call whose reply outgrows its
// admission waits for room, and fails busy when none comes.
void TRpcSession::RunOnCallLoop(msgpack::object_handle message, bool streams) {
    const asio::any_io_executor loop = stream_->Socket().get_executor();
    auto call = std::make_shared<msgpack::object_handle>(std::move(message));
    asio::post(callLoops_.Next(), [self = shared_from_this(), loop, call, streams] {
        std::size_t partBytes = 0;      // sent
        std::size_t buildingBytes = 0;  // held by the packet being built
        const auto reserve = [&] {
            if (!self->budget_.Reserve(self->ticket_, partBytes + buildingBytes, self->config_.ReplyMemoryWait))
                throw self->NoRoomFor(call->get());
        };
        TPartSink parts;
        if (streams)
            parts = [&self, &loop, &partBytes, &reserve](TEncodedResponse part) {
                partBytes += part.Head.size() + part.Body.Size();
                reserve();
                asio::post(loop, [self, part = std::move(part)]() mutable { self->writer_.SendPart(std::move(part)); });
            };
        const TReplyRoom room = [&buildingBytes, &reserve](std::size_t heldBytes) {
            buildingBytes = heldBytes;
            reserve();
        };
        TRpcReply reply = std::get<TRpcReply>(self->dispatcher_.Handle(call->get(), parts, room));
        asio::post(loop, [self, reply = std::move(reply), streams]() mutable {
            self->FinishCall(std::move(reply), streams);
        });
    });
}

EServerError TRpcSession::NoRoomFor(const msgpack::object& message) const {
    const std::string method = Escaped(*dispatcher_.ObjectMethod(message));
    LogRpc(peer_ + ": " + method + " stopped: its reply outgrew the reply memory free for " +
           std::to_string(config_.ReplyMemoryWait.count()) + " ms");
    return Refusal<TServerText::NoRoomForReply>(method);
}

// A session cut meanwhile has left the budget and drops the reply.
void TRpcSession::FinishCall(TRpcReply reply, bool mayStream) {
    if (closed_) return;
    const std::size_t bytes = writer_.SettleCall(reply);
    if (mayStream) expectations_.Record(streamableCall_, bytes >= kTrimAfterReplyBytes);
    Send(std::move(reply));
}

void TRpcSession::Respond(TRpcAnswer answer) {
    if (TRpcReply* reply = std::get_if<TRpcReply>(&answer)) {
        Send(std::move(*reply));
        return;
    }
    Check(std::get<TRpcCheck>(std::move(answer)));
}

void TRpcSession::Check(TRpcCheck check) {
    check.Password.Address = address_;
    check.Password.AddressShared = sharedAddress_;
    TPasswordCheck password = check.Password;
    // Decided on a thread of the checks', so the reply is posted back to
    // this session's loop; a session gone meanwhile needs none.
    const bool taken =
        checks_.Submit(std::move(password), [weak = weak_from_this(), loop = stream_->Socket().get_executor(),
                                             check = std::move(check)](TCheckOutcome outcome) {
            asio::post(loop, [weak, check, outcome = std::move(outcome)] {
                const auto self = weak.lock();
                if (self && !self->closed_) self->Send(self->dispatcher_.Finish(check, outcome));
            });
        });
    // Only a connection still pending makes room, the one turned away first.
    if (taken)
        pending_.Checking(pendingTicket_);
    else
        pending_.TurnedAway(pendingTicket_);
}

void TRpcSession::Send(TRpcReply reply) {
    if (pendingTicket_ && dispatcher_.Authenticated()) {
        pending_.Leave(pendingTicket_);
        pendingTicket_ = 0;
    }
    // Between requests, as Widen needs: the next is not read before this reply is sent.
    if (dispatcher_.Authenticated()) reader_.Widen(config_.MaxFrameBytes);
    writer_.SendReply(std::move(reply));
}

void TRpcSession::OnReplySent(bool close) {
    if (close) {
        Linger();
        return;
    }
    deadlines_.Await(dispatcher_.Authenticated() ? TWait::NextRequest : TWait::Handshake);
    ReadNext();
}

void TRpcSession::Linger() {
    deadlines_.Await(TWait::Lingering);
    stream_->AsyncEnd([self = shared_from_this()](const asio::error_code&) { self->Shut("after its last reply"); });
}

void TRpcSession::Tick() {
    if (closed_) return;
    if (const TWait passed = deadlines_.Tick(); passed != TWait::Nothing) OnDeadline(passed);
    if (closed_) return;
    ticker_.expires_after(deadlines_.TickPeriod());
    ticker_.async_wait([self = shared_from_this()](const asio::error_code& error) {
        if (!error) self->Tick();
    });
}

// A call that waited its time for reply memory is declined rather than run
// over the budget: run over it, the calls waiting behind clients that do not
// read would all go at once, at the very moment those clients are cut off.
// Every other limit closes the connection.
void TRpcSession::OnDeadline(TWait passed) {
    if (passed != TWait::ReplyMemory) {
        Shut(deadlines_.Reason(passed));
        return;
    }
    const std::string why = deadlines_.Reason(passed);
    deadlines_.Await(TWait::Nothing);
    if (!budget_.Withdraw(ticket_)) return;  // admitted meanwhile: its run is posted
    const msgpack::object_handle message = std::move(*admissionPending_);
    admissionPending_.reset();
    Send(dispatcher_.Decline(message.get(), why));
}

void TRpcSession::Shut(const std::string& reason, ELogLevel level) {
    if (closed_) return;
    closed_ = true;
    LogRpc(peer_ + ": closed (" + reason + ")", level);
    pending_.Leave(pendingTicket_);
    pendingTicket_ = 0;
    asio::error_code ignored;
    ticker_.cancel();
    stream_->Socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    stream_->Socket().close(ignored);
    // Closed, the socket reads no buffer of the reply any more, though the
    // write's handler has yet to run: the reply goes now, not with the session.
    admissionPending_.reset();
    writer_.Cut();
}

}  // namespace server
