#include "WireFakes.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "contract/EServerError.h"

#include "contract/ServerMessages.h"

std::optional<server::TOperator> TFakeAuthenticator::Authenticate(std::string_view login, std::string_view password) {
    if (login == "ana" && password == "s3cret") return server::TOperator{"ana", true, true};
    if (login == "rui" && password == "pw") return server::TOperator{"rui", false, false};
    if (login == "away")
        throw server::EServerError("O banco de dados está fora do ar.", TRpcErrorCode::StoreUnavailable);
    if (login == "crowded" && password == "s3cret") {
        ++crowdedChecks;
        if (crowdedRefusals.fetch_sub(1) > 0) throw server::Refusal<server::TServerText::LoginChecksBusy>();
        return server::TOperator{"crowded", false, false};
    }
    return std::nullopt;
}

bool TFakeAuthenticator::Authorize(const server::TOperator& caller, std::string_view password,
                                   std::string_view operation) {
    // The password must be the caller's own, checked again through Authenticate; even then only
    // one operation name passes, and only for a caller who may conclude.
    const bool own = Authenticate(caller.Login, password).has_value();
    return own && operation == "OP_DEVE_AUTENTICADA" && caller.MayConclude;
}

TDataPacket PiecesPacket(int count) {
    auto texts = std::make_shared<std::vector<std::string>>();
    // The letter repeats every 26 pieces: piece 27 is "piece 27;" followed by 4000 times 'b',
    // since 27 % 26 is 1.
    for (int i = 0; i < count; ++i)
        texts->push_back("piece " + std::to_string(i) + ";" + std::string(4000, 'a' + i % 26));
    // The views point into the strings, so they are taken only once the vector has stopped
    // growing. Moving the shared pointer into the packet leaves the strings where they are.
    const std::vector<std::string_view> pieces(texts->begin(), texts->end());
    return TDataPacket(std::move(texts), pieces);
}

Variant TFakeServerObject::Invoke(const server::TOperator& caller, std::string_view method,
                                  const std::vector<Variant>& args) {
    if (method == "echo") return args.size() == 1 ? args[0] : Variant(args);
    if (method == "whoami") return Variant(caller.Login);
    if (method == "fail") throw server::EServerError("no closing for company 01");
    if (method == "crash") throw std::runtime_error("disk on fire");
    if (method == "errorValue") return Variant::Error("refused as a value");
    if (method == "badText") return Variant(std::string("\xC3("));
    if (method == "sleep") {
        std::this_thread::sleep_for(std::chrono::milliseconds(args.at(0).AsInteger()));
        return Variant(true);
    }
    if (method == "busy") {
        const int call = ++busyCalls;
        if (call <= args.at(0).AsInteger()) throw server::Refusal<server::TServerText::StoreBusy>(std::string(method));
        return Variant(call);
    }
    if (method == "unavailable") throw server::Refusal<server::TServerText::StoreUnavailable>(std::string(method));
    if (method == "gated") return Gated(std::chrono::milliseconds(args.at(0).AsInteger()));
    if (method == "pieces") return Variant(PiecesPacket(static_cast<int>(args.at(0).AsInteger())));
    if (method == "streamed" || method == "streamedThenFail")
        return InvokeStreamed(caller, method, args, server::TPacketStream::None());
    if (method == "needsText") {
        if (args.size() != 1)
            throw server::EServerError("needsText takes 1 argument, not " + std::to_string(args.size()));
        if (args[0].Kind() != Variant::TKind::Text) throw server::EServerError("needsText: argument 1 must be a text");
        return args[0];
    }
    throw server::EServerError("unknown method " + std::string(method));
}

Variant TFakeServerObject::InvokeStreamed(const server::TOperator& caller, std::string_view method,
                                          const std::vector<Variant>& args, server::TPacketStream& stream) {
    if (method != "streamed" && method != "streamedThenFail") return Invoke(caller, method, args);
    const TDataPacket whole = PiecesPacket(static_cast<int>(args.at(0).AsInteger()));
    if (!stream.Open()) {
        stream.Reserve(whole.Size());  // as a whole packet asks before it grows
        return Variant(whole);
    }
    const std::vector<std::string_view>& pieces = whole.Pieces();
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) stream.Send(TDataPacket(std::string(pieces[i])));
    if (method == "streamedThenFail") throw server::EServerError("the store failed midway");
    return Variant(TDataPacket(std::string(pieces.back())));
}

Variant TFakeServerObject::Gated(std::chrono::milliseconds limit) {
    std::unique_lock lock(gateMutex_);
    ++atGate_;
    gateChanged_.notify_all();
    const bool opened = gateChanged_.wait_for(lock, limit, [&] { return gateOpen_; });
    --atGate_;
    return Variant(opened);
}

bool TFakeServerObject::AwaitGated(std::chrono::milliseconds limit) {
    std::unique_lock lock(gateMutex_);
    return gateChanged_.wait_for(lock, limit, [&] { return atGate_ > 0; });
}

void TFakeServerObject::OpenGate() {
    const std::lock_guard lock(gateMutex_);
    gateOpen_ = true;
    gateChanged_.notify_all();
}

server::TRpcServerConfig TestConfig() {
    server::TRpcServerConfig config;
    config.Threads = 4;
    config.PlainTcp = true;
    // Small limits and short timeouts, so that tests can exceed them cheaply: 65536 bytes for a
    // frame, but only 4096 during the handshake.
    config.MaxFrameBytes = 64 * 1024;
    config.MaxHandshakeFrameBytes = 4096;
    config.HandshakeTimeout = std::chrono::milliseconds(2000);
    config.IdleTimeout = std::chrono::milliseconds(5000);
    config.StallTimeout = std::chrono::milliseconds(2000);
    return config;
}

// The initialisation relies on the order of the members: the fakes exist before the server that
// refers to them, and the thread comes last, so Run starts on a finished server.
TServerThread::TServerThread(server::TRpcServerConfig config)
    : server_(std::move(config), auth_, {&object_}), thread_([this] { server_.Run(); }) {}

TServerThread::~TServerThread() {
    // Stop has to come before join, which would otherwise wait for a Run that doesn't return.
    server_.Stop();
    thread_.join();
}

std::unique_ptr<TSocketConnection> ConnectionTo(std::uint16_t port, std::string login, std::string password) {
    auto connection = std::make_unique<TSocketConnection>();
    connection->SetHost("127.0.0.1");
    connection->SetPort(port);
    connection->SetServerTrust(TServerTrust::Plain());
    connection->SetServerName(std::string(protocol::kRdmPendenciasName));
    connection->SetServerGUID(std::string(protocol::kRdmPendenciasGuid));
    connection->SetLogin(std::move(login));
    connection->SetPassword(password);
    connection->SetConnectTimeout(2000);
    connection->SetReplyTimeout(5000);
    return connection;
}

TVanishingServer::TVanishingServer(bool afterAPart) : afterAPart_(afterAPart) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 1);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

TVanishingServer::~TVanishingServer() {
    thread_.join();
    ::close(listener_);
}

void TVanishingServer::Serve() {
    const int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    timeval limit{3, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    TFrameReader reader(1 << 20);
    auto next = [&]() -> std::optional<TRpcRequest> {
        for (;;) {
            if (auto message = reader.Next()) return DecodeRequest(message->get());
            const auto room = reader.Buffer(4096);
            const ssize_t got = ::recv(fd, room.data(), room.size(), 0);
            if (got <= 0) return std::nullopt;
            reader.Consumed(static_cast<std::size_t>(got));
        }
    };
    auto answer = [&](std::uint32_t msgId, const Variant& result) {
        const TEncodedResponse ok = EncodeResponse({msgId, std::nullopt, result});
        ::send(fd, ok.Head.data(), ok.Head.size(), MSG_NOSIGNAL);
    };
    if (const auto handshake = next()) {
        answer(handshake->MsgId, Variant(true));
        if (const auto version = next()) answer(version->MsgId, version->Params.at(0));
        const auto call = next();
        if (call && afterAPart_) {
            const TEncodedResponse part = EncodePart(call->MsgId, TDataPacket(std::string(100, 'p')));
            ::send(fd, part.Head.data(), part.Head.size(), MSG_NOSIGNAL);
            ::send(fd, part.Body.Bytes().data(), part.Body.Size(), MSG_NOSIGNAL);
        }
    }
    ::close(fd);
}

TRawClient::TRawClient(std::uint16_t port, int receiveBuffer, const char* source)
    : reader_(std::make_unique<TFrameReader>(64 << 20)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    if (::inet_pton(AF_INET, source, &from.sin_addr) != 1 ||
        ::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0)
        throw std::runtime_error(std::string("raw client cannot connect from ") + source);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("raw client cannot connect");
    timeval limit{2, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

TRawClient::~TRawClient() { ::close(fd_); }

void TRawClient::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        // send may take only part of the bytes, so the loop drops what went out and goes on with
        // the rest. MSG_NOSIGNAL makes a closed peer an error result instead of a SIGPIPE that
        // would end the test.
        const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return;  // the server may have closed; Receive tells
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

void TRawClient::Handshake(const char* login, const char* password) {
    Send(EncodeTextRequest(1, "$connect",
                           {protocol::kRdmPendenciasName, protocol::kRdmPendenciasGuid, login, password}));
    const auto reply = Receive();
    if (!reply || reply->Error) throw std::runtime_error("raw handshake refused");
}

std::optional<TRpcResponse> TRawClient::Receive() {
    TFrameReader& reader = *reader_;
    for (;;) {
        // Buffered messages are served before the socket is read, as one recv may bring several
        // responses, or only part of one.
        if (auto message = reader.Next()) return DecodeResponse(message->get());
        const std::span<char> room = reader.Buffer(64 * 1024);
        const ssize_t got = ::recv(fd_, room.data(), room.size(), 0);
        if (got == 0) return std::nullopt;
        if (got < 0) {
            // A reset counts as closed, the same as an orderly end; any other error, the timeout
            // among them, throws.
            if (errno == ECONNRESET) return std::nullopt;
            throw std::runtime_error("raw client: no response within 2 s");
        }
        reader.Consumed(static_cast<std::size_t>(got));
    }
}

bool TRawClient::ClosedWithin(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char sink[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd watch{fd_, POLLIN, 0};
        if (::poll(&watch, 1, 50) <= 0) continue;
        // Data that still arrives is thrown away without passing through reader_, so Receive can't
        // return it afterwards.
        const ssize_t got = ::recv(fd_, sink, sizeof sink, 0);
        if (got == 0 || (got < 0 && errno == ECONNRESET)) return true;
    }
    return false;
}

msgpack::sbuffer Request(std::uint32_t msgId, std::string_view method, std::vector<Variant> params) {
    return EncodeRequest({msgId, std::string(method), std::move(params)});
}

bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is asked before the clock, so it is tried at least once even with a limit of
    // zero.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
