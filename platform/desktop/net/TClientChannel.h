#pragma once
// The client's end of one connection to the application server, over TLS
// or plain TCP as the trust says: connect (and, over TLS, check the server's
// certificate before anything is sent), send a request and wait for its
// response, each within a time limit. The
// waits run on the calling (user-interface) thread and call
// PumpWhileWaiting() about every 30 ms so the window can repaint. Every
// failure closes the channel and raises ESocketError naming host:port.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <msgpack.hpp>

#include "TServerTrust.h"
#include "wire/RpcMessage.h"

class TClientChannel {
public:
    TClientChannel();
    ~TClientChannel();
    TClientChannel(const TClientChannel&) = delete;
    TClientChannel& operator=(const TClientChannel&) = delete;

    // Replies are read under maxReplyBytes until the next Connect. The TLS
    // handshake and the check of the certificate count in timeout; a
    // certificate not trusted raises ESocketError saying what failed.
    void Connect(const std::string& host, std::uint16_t port, const TServerTrust& trust,
                 std::chrono::milliseconds timeout, std::size_t maxReplyBytes);
    bool IsOpen() const;
    // Open, and nothing waits to be read: the server sends nothing unasked
    // but the notice before it closes a connection (after its idle time,
    // say), so a readable socket is one the server has given up.
    bool IsUsable() const;
    void Close();

    // Sends request and returns the next response; what names the call in errors.
    TRpcResponse Exchange(const msgpack::sbuffer& request, std::string_view what, std::chrono::milliseconds timeout);

    const std::string& Endpoint() const { return endpoint_; }

private:
    void BeginTls(const std::string& host, const TServerTrust& trust, std::chrono::steady_clock::time_point deadline,
                  std::chrono::milliseconds timeout);
    void CheckFingerprint(const std::vector<std::string>& pinned);

    struct TImpl;
    std::unique_ptr<TImpl> impl_;
    std::string endpoint_;
};
