/*
 * Opens a connection to an application server, logs in and carries calls over it, one request and
 * one answer at a time. Open and VerifyLogin go through LoginAnswer, which waits out a busy
 * server, and FirstAnswer, which walks the server list until one answers. Call and Authorize open
 * the connection when needed and run their exchange inside WhileInUse, so that a lost connection
 * moves the shared list on. Each request takes a fresh id that its answer must repeat. inUse_
 * remembers which server channel_ was opened on and is dropped with that connection.
 */
#include "TSocketConnection.h"

#include <openssl/crypto.h>

#include <array>
#include <random>
#include <thread>

#include "ConnectionMessages.h"
#include "ESocketError.h"
#include "TClientChannel.h"
#include "component/TClassInfoBuilder.h"
#include "component/WaitPump.h"
#include "wire/RpcErrorCode.h"
#include "wire/RpcMessage.h"
#include "wire/RpcProtocol.h"

namespace {

// The bytes are overwritten before clear(), which by itself would only set the length to 0 and
// leave the password in memory.
void Wipe(std::string& secret) {
    OPENSSL_cleanse(secret.data(), secret.size());
    secret.clear();
}

void Wipe(msgpack::sbuffer& buffer) { OPENSSL_cleanse(buffer.data(), buffer.size()); }

// A response to another request than the one sent means the two ends no
// longer agree on the stream; id 0 is the server's word on the connection.
void CheckAnswers(const TRpcResponse& response, std::uint32_t msgId, TClientChannel& channel) {
    if (response.MsgId == msgId) return;
    // Closing comes before the throw: WhileInUse looks at the channel to tell a lost connection
    // from a mere error.
    channel.Close();
    if (response.MsgId == RpcProtocol::ConnectionMsgId && response.Error)
        throw ESocketError(Message<TConnectionText::ServerClosedConnection>(channel.Endpoint(), *response.Error));
    throw ESocketError(Message<TConnectionText::WrongResponse>(channel.Endpoint(), std::to_string(response.MsgId),
                                                               std::to_string(msgId)));
}

bool IsCode(const TRpcResponse& response, TRpcErrorCode code) {
    return response.Error && response.ErrorCode == static_cast<std::uint32_t>(code);
}

// The code alone is not enough: the same code with another text is a final answer, not a reason to
// wait.
bool IsLoginChecksBusy(const TRpcResponse& response) {
    return IsCode(response, TRpcErrorCode::LoginNotChecked) && *response.Error == RpcProtocol::LoginChecksBusyText;
}

// Waits, running the pump so that the window repaints meanwhile.
void PauseFor(std::chrono::milliseconds pause) {
    constexpr auto kStep = std::chrono::milliseconds(30);
    const auto until = std::chrono::steady_clock::now() + pause;
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(kStep, until - std::chrono::steady_clock::now()));
        PumpWhileWaiting();
    }
}

// Long enough for the write the database was busy with to end, short
// enough to go unnoticed.
void PauseBeforeRetry() { PauseFor(std::chrono::milliseconds(300)); }

// The pauses before a busy login is asked again, doubling: some 15 s in
// all, within the half minute a login may wait in the server's queue.
constexpr std::array kBusyLoginPauses{std::chrono::milliseconds(1000), std::chrono::milliseconds(2000),
                                      std::chrono::milliseconds(4000), std::chrono::milliseconds(8000)};

// Between half and all of pause, at random: desktops refused at the same
// moment spread out instead of coming back together.
std::chrono::milliseconds Jittered(std::chrono::milliseconds pause) {
    thread_local std::minstd_rand random{std::random_device{}()};
    // Both ends are included: 1000 gives 500 to 1000 ms, so the four login pauses add up to
    // between 7.5 and 15 s.
    std::uniform_int_distribution<std::int64_t> share(pause.count() / 2, pause.count());
    return std::chrono::milliseconds(share(random));
}

// Raised when a blocking call runs again from within the wait pump.
class TCallGuard {
public:
    TCallGuard(bool& calling, std::string_view method) : calling_(calling) {
        // A throw here leaves the flag set, as it must: the destructor of a guard that was not
        // fully made does not run, so the outer call keeps its mark.
        if (calling_) throw ESocketError(Message<TConnectionText::CallWhileWaiting>(method));
        calling_ = true;
    }
    ~TCallGuard() { calling_ = false; }
    TCallGuard(const TCallGuard&) = delete;
    TCallGuard& operator=(const TCallGuard&) = delete;

private:
    bool& calling_;
};

}  // namespace

const TClassInfo& TSocketConnection::StaticClassInfo() {
    static const TClassInfo info =
        TClassInfoBuilder<TSocketConnection>("TSocketConnection", &TComponent::StaticClassInfo())
            .Creatable()
            .Property("Host", &TSocketConnection::SetHost)
            .Property("Port", &TSocketConnection::SetPort)
            .Property("ServerName", &TSocketConnection::SetServerName)
            .Property("ServerGUID", &TSocketConnection::SetServerGUID)
            .Property("ThrowException", &TSocketConnection::SetThrowException)
            .Property("ConnectTimeout", &TSocketConnection::SetConnectTimeout)
            .Property("ReplyTimeout", &TSocketConnection::SetReplyTimeout)
            .Event("BeforeConnect", &TSocketConnection::BeforeConnect)
            .Build();
    return info;
}

static TClassRegistration registration(TSocketConnection::StaticClassInfo());

TSocketConnection::TSocketConnection(TComponent* owner)
    : TComponent(owner), channel_(std::make_unique<TClientChannel>()) {}

TSocketConnection::~TSocketConnection() {
    channel_->Close();
    Wipe(password_);
}

void TSocketConnection::SetConnectTimeout(int ms) {
    if (ms <= 0) throw Exception(Message<TConnectionText::BadTimeout>("ConnectTimeout", std::to_string(ms)));
    connectTimeout_ = ms;
}

void TSocketConnection::SetReplyTimeout(int ms) {
    if (ms <= 0) throw Exception(Message<TConnectionText::BadTimeout>("ReplyTimeout", std::to_string(ms)));
    replyTimeout_ = ms;
}

void TSocketConnection::SetMaxReplyBytes(std::int64_t bytes) {
    // Connect casts the limit to an unsigned size, where a negative number would become a huge
    // one.
    if (bytes <= 0) throw Exception(Message<TConnectionText::BadMaxReplyBytes>(std::to_string(bytes)));
    maxReplyBytes_ = bytes;
}

void TSocketConnection::SetPassword(std::string_view password) {
    Wipe(password_);
    password_.assign(password);
}

bool TSocketConnection::Connected() const { return channel_->IsOpen(); }

void TSocketConnection::SetConnected(bool connected) {
    if (connected)
        Open();
    else
        Close();
}

void TSocketConnection::DoBeforeConnect() {
    if (BeforeConnect) BeforeConnect(this);
}

std::uint16_t TSocketConnection::CheckedPort() const {
    // The port is kept as an int so that a value out of range can be told: cast unchecked, 70000
    // would become 4464. The initial 0 is refused too.
    if (port_ <= 0 || port_ > 65535)
        throw ESocketError(Message<TConnectionText::BadPort>(host_ + ":" + std::to_string(port_),
                                                             std::to_string(port_)));
    return static_cast<std::uint16_t>(port_);
}

// The first id is 1; after 4294967295 the counter wraps to 0 and steps on to 1.
std::uint32_t TSocketConnection::NextMsgId() {
    // Id 0 is kept for the server's messages about the connection.
    if (++lastMsgId_ == RpcProtocol::ConnectionMsgId) ++lastMsgId_;
    return lastMsgId_;
}

struct TSocketConnection::TFirstAnswer {
    TRpcResponse Response;
    std::optional<std::size_t> Server;  // its index in the list, when there is one
};

void TSocketConnection::Open() {
    if (Connected()) return;
    const TFirstAnswer answer = LoginAnswer(*channel_, [this](TClientChannel& channel) {
        return ExchangeSecret(channel, RpcProtocol::ConnectMethod, {serverName_, serverGuid_, login_, password_},
                              TextOf(TConnectionText::StepHandshake));
    });
    if (answer.Response.Error) {
        channel_->Close();
        throw ESocketError(Message<TConnectionText::HandshakeRefused>(channel_->Endpoint(), *answer.Response.Error));
    }
    // Set before the next request, so that WhileInUse can name the right server if the connection
    // breaks during it.
    inUse_ = answer.Server;
    WhileInUse([this] {
        AskForStreamedPackets();
        return TRpcResponse{};
    });
}

// Without a list, Host, Port and ServerTrust stay as they were set. With one they are overwritten
// at each try, and the index returned lets Failed tell whether the list has moved since.
std::optional<std::size_t> TSocketConnection::TakeServerInUse() {
    if (!servers_ || servers_->Empty()) return std::nullopt;
    const TServerAddress& server = servers_->Current();
    host_ = server.Host;
    port_ = server.Port;
    serverTrust_ = servers_->Trust();
    return servers_->InUse();
}

void TSocketConnection::Connect(TClientChannel& channel) {
    // Runs first, since the handler may still change the host, port and trust that are checked and
    // used below.
    DoBeforeConnect();
    if (host_.empty()) throw ESocketError(std::string(TextOf(TConnectionText::NoHost)));
    const std::uint16_t port = CheckedPort();
    channel.Connect(host_, port, serverTrust_, std::chrono::milliseconds(connectTimeout_),
                    static_cast<std::size_t>(maxReplyBytes_));
}

// Makes at most one try for each server in the list, starting with the one in use. With three
// servers and index 1 in use, the tries go 1, 2, 0, and after the third failure index 1 is in use
// again, unless another connection moves the list meanwhile. Only an ESocketError leads to the
// next server; another exception, say from BeforeConnect, leaves at once.
TSocketConnection::TFirstAnswer TSocketConnection::FirstAnswer(
    TClientChannel& channel, const std::function<TRpcResponse(TClientChannel&)>& exchange) {
    const std::size_t servers = servers_ && !servers_->Empty() ? servers_->Servers().size() : 1;
    std::string failures;
    for (std::size_t tried = 1;; ++tried) {
        const std::optional<std::size_t> server = TakeServerInUse();
        try {
            Connect(channel);
            TRpcResponse response = exchange(channel);
            if (servers == 1 || !IsCode(response, TRpcErrorCode::StoreUnavailable))
                return {std::move(response), server};
            // This server is up but cannot reach its database: another may.
            const std::string endpoint = channel.Endpoint();
            channel.Close();
            // Caught just below, so that this server is noted and passed over like one that could
            // not be reached.
            throw ESocketError(Message<TConnectionText::HandshakeRefused>(endpoint, *response.Error));
        } catch (const ESocketError& e) {
            // One server: its own error says it all.
            if (servers == 1) throw;
            servers_->Failed(*server);
            failures += "\n- " + e.Message();
            if (tried == servers)
                throw ESocketError(Message<TConnectionText::NoServerUsable>(std::to_string(servers), failures));
        }
    }
}

TSocketConnection::TFirstAnswer TSocketConnection::LoginAnswer(
    TClientChannel& channel, const std::function<TRpcResponse(TClientChannel&)>& exchange) {
    TFirstAnswer answer = FirstAnswer(channel, exchange);
    // Up to five logins in all, the first and one after each pause. Each goes through the server
    // list afresh and runs BeforeConnect again; a busy answer to the last is returned as it
    // stands.
    for (const std::chrono::milliseconds pause : kBusyLoginPauses) {
        if (!IsLoginChecksBusy(answer.Response)) break;
        channel.Close();
        PauseFor(Jittered(pause));
        answer = FirstAnswer(channel, exchange);
    }
    return answer;
}

TRpcResponse TSocketConnection::ExchangeSecret(TClientChannel& channel, std::string_view method,
                                               const std::vector<std::string_view>& texts, std::string_view what) {
    const std::uint32_t msgId = NextMsgId();
    msgpack::sbuffer request = EncodeTextRequest(msgId, method, texts);
    TRpcResponse response;
    // The encoded request holds the password in plain bytes, so it is wiped on both ways out, and
    // before CheckAnswers, which may throw.
    try {
        response = channel.Exchange(request, what, std::chrono::milliseconds(replyTimeout_));
    } catch (...) {
        Wipe(request);
        throw;
    }
    Wipe(request);
    CheckAnswers(response, msgId, channel);
    return response;
}

TRpcResponse TSocketConnection::WhileInUse(const std::function<TRpcResponse()>& exchange) {
    try {
        return exchange();
    } catch (const ESocketError&) {
        // An error that leaves the channel open is not held against the server, so the list moves
        // on only when the channel is closed.
        if (!channel_->IsOpen()) ServerLost();
        throw;
    }
}

// A server that knows no such request answers it with an error and sends
// whole packets, which the datasets read as well.
void TSocketConnection::AskForStreamedPackets() {
    const std::uint32_t msgId = NextMsgId();
    const msgpack::sbuffer request = EncodeRequest(
        {msgId, std::string(RpcProtocol::PacketVersionMethod), {Variant(RpcProtocol::StreamedPacketVersion)}});
    const TRpcResponse response =
        channel_->Exchange(request, TextOf(TConnectionText::StepHandshake), std::chrono::milliseconds(replyTimeout_));
    CheckAnswers(response, msgId, *channel_);
}

void TSocketConnection::ServerLost() {
    if (servers_ && inUse_) servers_->Failed(*inUse_);
    inUse_.reset();
}

void TSocketConnection::Close() {
    channel_->Close();
    // Forgotten without Failed: closing on purpose does not move the list, so the next Open can
    // return to the same server.
    inUse_.reset();
}

void TSocketConnection::EnsureOpen() {
    // A connection the server has closed meanwhile is opened again before
    // anything is sent on it, so a long pause on the screen costs no error.
    if (Connected() && !channel_->IsUsable()) {
        channel_->Close();
        ServerLost();
    }
    if (!Connected()) Open();
}

TRpcResponse TSocketConnection::Exchange(std::string_view method, const std::vector<Variant>& args) {
    // Opening comes before the id is drawn, as it sends requests of its own: on a new object the
    // handshake takes id 1, the packet version 2 and this call 3.
    EnsureOpen();
    const std::uint32_t msgId = NextMsgId();
    const msgpack::sbuffer request = EncodeRequest({msgId, std::string(method), args});
    return WhileInUse([&] {
        TRpcResponse answer = channel_->Exchange(request, method, std::chrono::milliseconds(replyTimeout_));
        CheckAnswers(answer, msgId, *channel_);
        return answer;
    });
}

Variant TSocketConnection::Call(std::string_view method, std::vector<Variant> args) {
    TCallGuard guard(calling_, method);
    TRpcResponse response = Exchange(method, args);
    // The second try is a whole Exchange: it draws a new id and reopens the connection if that was
    // lost during the pause.
    if (IsCode(response, TRpcErrorCode::StoreBusy)) {
        PauseBeforeRetry();
        response = Exchange(method, args);
    }
    // Checked after the retry, so it covers either answer. ServerLost needs inUse_, which this
    // class's own Close would reset; hence the channel is closed directly.
    if (IsCode(response, TRpcErrorCode::StoreUnavailable)) {
        ServerLost();
        channel_->Close();
    }
    if (!response.Error) return std::move(response.Result);
    if (throwException_) throw Exception(*response.Error);
    return Variant::Error(std::move(*response.Error));
}

bool TSocketConnection::Authorize(std::string_view operation, std::string_view password) {
    TCallGuard guard(calling_, RpcProtocol::AuthorizeMethod);
    EnsureOpen();
    const TRpcResponse response = WhileInUse([&] {
        return ExchangeSecret(*channel_, RpcProtocol::AuthorizeMethod, {operation, password},
                              Message<TConnectionText::StepAuthorization>(operation));
    });
    if (response.Error) throw Exception(*response.Error);
    // Another type is refused rather than converted, so no odd value can pass for a yes.
    if (response.Result.Kind() != Variant::TKind::Boolean)
        throw ESocketError(Message<TConnectionText::AuthorizeNotBoolean>(channel_->Endpoint(), operation,
                                                                         Variant::KindText(response.Result.Kind())));
    return response.Result.AsBoolean();
}

// The check runs on a local channel and leaves channel_ and inUse_ alone, but it may move the
// shared list on and take Host, Port and ServerTrust from it.
bool TSocketConnection::VerifyLogin() {
    TCallGuard guard(calling_, RpcProtocol::LoginMethod);
    TClientChannel channel;
    const TRpcResponse response = LoginAnswer(channel, [this](TClientChannel& checking) {
                                      return ExchangeSecret(checking, RpcProtocol::LoginMethod, {login_, password_},
                                                            TextOf(TConnectionText::StepLoginCheck));
                                  }).Response;
    channel.Close();
    if (response.Error) {
        // Just this code gives false; another error raises, so that a failure to check is not
        // shown as a refused login.
        if (response.ErrorCode == static_cast<std::uint32_t>(TRpcErrorCode::LoginRefused)) return false;
        throw Exception(Message<TConnectionText::LoginNotChecked>(channel.Endpoint(), *response.Error));
    }
    // A refusal comes as an error, so a plain answer must be true; even a Boolean false is taken
    // as a broken reply.
    if (response.Result.Kind() != Variant::TKind::Boolean || !response.Result.AsBoolean())
        throw ESocketError(Message<TConnectionText::LoginNotTrue>(channel.Endpoint(),
                                                                  Variant::KindText(response.Result.Kind())));
    return true;
}
