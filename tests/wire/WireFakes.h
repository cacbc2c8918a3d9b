#pragma once
// A small server for the wire tests: a fake authenticator, a fake remote
// data module, the front end running on its own threads, and a raw client
// that writes any bytes it is given.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/TSocketConnection.h"
#include "protocol/RdmPendenciasContract.h"
#include "rpc/TRpcServer.h"
#include "wire/RpcMessage.h"
#include "wire/TFrameReader.h"

// ana may conclude, rui may do nothing; their passwords are these. The
// login "away" finds the operators' store unavailable (code 504). The login
// "crowded" (password s3cret) is answered that the checks are busy while
// crowdedRefusals is above zero, counting it down, then accepted like rui.
class TFakeAuthenticator : public server::TAuthenticator {
public:
    std::optional<server::TOperator> Authenticate(std::string_view login, std::string_view password) override;
    bool Authorize(const server::TOperator& caller, std::string_view password, std::string_view operation) override;

    std::atomic<int> crowdedRefusals{0};
    std::atomic<int> crowdedChecks{0};
};

// echo: its arguments back (one as itself, several as an array); whoami:
// the caller's login; fail: EServerError; crash: another exception;
// errorValue: an Error value; badText: a text that is not UTF-8;
// sleep [ms]: waits; needsText [text]: checks its argument; pieces [count]:
// PiecesPacket(count); to a client that takes streamed packets, streamed
// [count] sends the pieces of PiecesPacket(count) but the last ahead of the
// reply, and streamedThenFail [count] fails after them; gated [ms], which
// may take long, waits until the gate is opened, at most ms, and answers
// whether it was; busy [n]: the database's busy refusal to the first n calls
// of it, then the count of calls; unavailable: the database's unavailable
// refusal.
class TFakeServerObject : public server::TServerObject {
public:
    std::string_view Name() const override { return protocol::kRdmPendenciasName; }
    std::string_view Guid() const override { return protocol::kRdmPendenciasGuid; }
    Variant Invoke(const server::TOperator& caller, std::string_view method, const std::vector<Variant>& args) override;
    bool MayStream(std::string_view method) const override {
        return method == "streamed" || method == "streamedThenFail";
    }
    Variant InvokeStreamed(const server::TOperator& caller, std::string_view method, const std::vector<Variant>& args,
                           server::TPacketStream& stream) override;
    bool MayTakeLong(std::string_view method) const override { return method == "gated" || MayStream(method); }
    void ReleaseMemory() override { ++memoryReleases; }

    // Whether a call waits at the gate within limit.
    bool AwaitGated(std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
    void OpenGate();

    std::atomic<int> memoryReleases{0};
    std::atomic<int> busyCalls{0};

private:
    Variant Gated(std::chrono::milliseconds limit);

    std::mutex gateMutex_;
    std::condition_variable gateChanged_;
    bool gateOpen_ = false;
    int atGate_ = 0;
};

// A packet held in count pieces of some 4 KB, each telling its number.
TDataPacket PiecesPacket(int count);

server::TRpcServerConfig TestConfig();

class TServerThread {
public:
    explicit TServerThread(server::TRpcServerConfig config = TestConfig());
    ~TServerThread();
    std::uint16_t Port() const { return server_.Port(); }
    server::TReplyMemoryUse ReplyMemoryUse() const { return server_.ReplyMemoryUse(); }
    std::size_t OpenConnections() const { return server_.OpenConnections(); }
    int MemoryReleases() const { return object_.memoryReleases; }
    TFakeServerObject& Object() { return object_; }
    TFakeAuthenticator& Authenticator() { return auth_; }

private:
    TFakeAuthenticator auth_;
    TFakeServerObject object_;
    server::TRpcServer server_;
    std::thread thread_;
};

// A connection set up for the fake server as ana.
std::unique_ptr<TSocketConnection> ConnectionTo(std::uint16_t port, std::string login = "ana",
                                                std::string password = "s3cret");

// Accepts one connection, answers its handshake and the choice of packet
// version, reads the next request and drops the connection without a reply,
// or after the first part of a streamed one: a server that dies mid-call.
class TVanishingServer {
public:
    explicit TVanishingServer(bool afterAPart = false);
    ~TVanishingServer();
    TVanishingServer(const TVanishingServer&) = delete;
    TVanishingServer& operator=(const TVanishingServer&) = delete;
    std::uint16_t Port() const { return port_; }

private:
    void Serve();

    bool afterAPart_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

// Plain blocking socket; every receive gives up after two seconds.
class TRawClient {
public:
    // receiveBuffer: the socket's receive buffer in bytes, 0 for the system's;
    // source: the loopback address it connects from.
    explicit TRawClient(std::uint16_t port, int receiveBuffer = 0, const char* source = "127.0.0.1");
    ~TRawClient();
    void Send(std::string_view bytes);
    void Send(const msgpack::sbuffer& bytes) { Send(std::string_view(bytes.data(), bytes.size())); }
    void Handshake(const char* login = "ana", const char* password = "s3cret");
    // The next response, or nullopt once the server has closed the connection.
    std::optional<TRpcResponse> Receive();
    // True when the server closes the connection within limit.
    bool ClosedWithin(std::chrono::milliseconds limit);

private:
    int fd_ = -1;
    std::unique_ptr<TFrameReader> reader_;
};

// Whether condition holds within limit, asked every millisecond.
bool Eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

inline bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

msgpack::sbuffer Request(std::uint32_t msgId, std::string_view method, std::vector<Variant> params);
