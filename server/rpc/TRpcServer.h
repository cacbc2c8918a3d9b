#pragma once
// The network front end of the application server: accepts connections,
// runs each one's handshake (server object, GUID, operator login and
// password), then routes its calls, in order, to the server object as the
// authenticated operator. Connections speak TLS, or plain TCP when the
// configuration says so (for loopback and tests). Protocol: docs/protocol.md.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TLoginChecks.h"
#include "TPendingConnections.h"
#include "TReplyBudget.h"
#include "TServerTls.h"
#include "TTrustedProxies.h"
#include "contract/TAuthenticator.h"
#include "contract/TServerObject.h"

namespace server {

struct TRpcServerConfig {
    std::string Address = "127.0.0.1";
    std::uint16_t Port = 0;  // 0: the system picks one
    // TLS with these files unless PlainTcp is set; plain TCP is never the
    // default.
    TServerTlsFiles Tls;
    bool PlainTcp = false;
    // Connections that have not finished their handshake (TPendingConnections).
    TPendingConnections::TCaps PendingCaps;
    // The balancers whose connections begin with the PROXY protocol's header
    // (ProxyHeader.h), which names the client: the caps, the throttle of
    // failed logins and the log then see each desktop's own address.
    TTrustedProxies TrustedProxies;
    unsigned Threads = 0;  // serving threads, each with an event loop of its own; 0: UsableCores()
    std::size_t MaxFrameBytes = 16 << 20;
    // Before the handshake a request holds a few short texts: the small limit
    // keeps a connection that has not logged in from making the server buffer
    // megabytes, or decode them into many times their size (16 bytes an item).
    std::size_t MaxHandshakeFrameBytes = 64 << 10;
    std::chrono::milliseconds HandshakeTimeout{10000}, IdleTimeout{300000}, StallTimeout{30000};
    // The threads that do the CPU of TLS handshakes, off the serving loops
    // (THandshakePool); at least one.
    unsigned HandshakeThreads = 2;
    // A TLS handshake whose first byte has come must be done within this,
    // well within HandshakeTimeout.
    std::chrono::milliseconds TlsHandshakeTimeout{3000};
    // The bytes of replies being built or waiting to be sent
    // (TReplyBudget), and how long a call waits for room before it is
    // declined with an error reply.
    std::size_t ReplyMemoryBytes = std::size_t{256} << 20;
    std::chrono::milliseconds ReplyMemoryWait{30000};
    // How long no reply memory may be held after a big reply before the
    // allocator's free memory goes back to the system: longer than the gap
    // between the calls of a client loading list after list, far shorter
    // than the time an idle server should hold a burst's memory.
    std::chrono::milliseconds QuietBeforeTrim{200};
    // The password checks of logins and $authorize, on threads of their
    // own, and the throttling of failed logins (TLoginChecks).
    TLoginChecksConfig LoginChecks;
};

class TRpcServer {
public:
    // Reads the TLS files and binds and listens at once; fails with
    // EServerError naming the file, or the address and port, when it cannot.
    TRpcServer(TRpcServerConfig config, TAuthenticator& auth, std::vector<TServerObject*> objects);
    ~TRpcServer();
    TRpcServer(const TRpcServer&) = delete;
    TRpcServer& operator=(const TRpcServer&) = delete;

    std::uint16_t Port() const;  // the bound port, valid after construction
    void Run();                  // serves until Stop(); blocks
    void Stop();                 // thread-safe, idempotent
    TReplyMemoryUse ReplyMemoryUse() const;
    // Connections accepted and not yet closed and let go.
    std::size_t OpenConnections() const;
    // TPendingConnections::LoginsSubmitted.
    std::uint64_t LoginsSubmitted() const;

private:
    class TImpl;
    std::unique_ptr<TImpl> impl_;
};

}  // namespace server
