#pragma once
// The clients of the server's benchmarks, on 127.0.0.1: the platform's own
// connection for calls whose replies are read, a raw socket for a client
// that asks and never reads, and a raw handshake from any loopback address.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "TBenchTls.h"
#include "net/TSocketConnection.h"
#include "wire/RpcMessage.h"

namespace bench {

// Connected and past the handshake as the bench operator, one handshake of
// the process at a time, over plain TCP unless a trust is given; failures
// raise.
std::unique_ptr<TSocketConnection> OpenConnection(std::uint16_t port,
                                                  const TServerTrust& trust = TServerTrust::Plain());

// getPendencias of company and IE; the size of the packet it returned.
std::size_t GetPendencias(TSocketConnection& connection, const std::string& company, const std::string& ie);

// One $connect to 127.0.0.1 from the loopback address source (127.0.0.0/8,
// so that one machine can be many clients), its connection closed at once
// after the reply with a reset, as a guessing client closes it, leaving no
// TIME_WAIT behind; inside TLS when tls is given. The reply (its Error set
// when refused), waited for at most 60 s. Throws std::runtime_error saying
// what failed from which address.
TRpcResponse TryLogin(const std::string& source, std::uint16_t port, const std::string& login,
                      const std::string& password, const TBenchTls* tls = nullptr);

// A connection from source that sends four bytes no frame begins with and
// is reset at once: what a connection hammer does. Throws
// std::runtime_error when it cannot connect.
void ConnectAndDrop(const std::string& source, std::uint16_t port);

// Sends the handshake, the request for streamed packets and getPendencias at
// once (the protocol allows pipelining) and then reads nothing, so the
// server's reply, part after part, waits on a full socket. The socket closes
// when the object goes.
class TUnreadRequest {
public:
    // Throws std::runtime_error saying what failed on which port.
    TUnreadRequest(std::uint16_t port, const std::string& company, const std::string& ie);
    ~TUnreadRequest();
    TUnreadRequest(const TUnreadRequest&) = delete;
    TUnreadRequest& operator=(const TUnreadRequest&) = delete;

private:
    int fd_ = -1;
};

// A client that asks for a list and then reads its reply slowly, a slice
// at a time, as a desktop on a slow link would. Open connects and does the
// handshake, one of the process at a time (the pending caps, as
// OpenConnection); Read asks for getPendencias of company and IE, in
// streamed packets when streamed, and reads until the reply has come.
// Failures of the connection raise std::runtime_error saying what failed.
class TSlowReader {
public:
    struct TPace {
        std::size_t SliceBytes = 256 * 1024;
        std::chrono::milliseconds Every{10};
    };
    struct TOutcome {
        std::size_t Bytes = 0;  // of all the messages after the handshake
        bool Busy = false;      // the reply was an error (no room for it)
    };

    TSlowReader(std::uint16_t port, TPace pace);
    ~TSlowReader();
    TSlowReader(const TSlowReader&) = delete;
    TSlowReader& operator=(const TSlowReader&) = delete;

    TOutcome Read(const std::string& company, const std::string& ie, bool streamed);

private:
    int fd_ = -1;
    std::uint16_t port_;
    TPace pace_;
};

}  // namespace bench
