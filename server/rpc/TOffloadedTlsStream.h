#pragma once
// The TLS form of TByteStream whose handshakes run on a THandshakePool, off
// the loop that serves the connection. OpenSSL reads and writes memory
// buffers (a memory BIO each way) instead of the socket: the loop does all
// the socket's I/O, and each step of the handshake is a job on the pool
// that touches the SSL object and its buffers only, then posts what it
// wrote back to the loop, which sends it and reads what the step wants
// next. While a step runs the loop touches neither the SSL object nor its
// buffers; closing the socket meanwhile (the session's limits, the caps)
// leaves the step alone, and its result finds the socket closed and is
// dropped. Once the handshake is done, reading and writing (symmetric
// ciphers, cheap) run on the loop.
//
// Why not asio's ssl::stream with its handshake's handler bound to the
// pool: asio would then run the engine on the pool while the loop may close
// the socket under it. Nor moving an established stream to another loop:
// its engine's buffered bytes and timers stay behind, and the requests a
// client sends right after its Finished would be lost.
//
// A handshake whose first byte has come must be done within HalfDoneLimit,
// or it fails with asio::error::timed_out: a ClientHello dripped a byte at
// a time, or one left half done, holds a connection no longer than that.
// Client-initiated renegotiation is refused, as its key exchange would run
// on the loop.
#include <asio.hpp>
#include <openssl/ssl.h>

#include <chrono>
#include <memory>

#include "TByteStream.h"
#include "THandshakePool.h"

namespace server {

struct TOffloadedTls {
    SSL_CTX* Context;
    THandshakePool& Pool;
    std::chrono::milliseconds HalfDoneLimit;
};

// Fails with std::bad_alloc when OpenSSL cannot make the connection's objects.
std::unique_ptr<TByteStream> MakeOffloadedTlsStream(asio::ip::tcp::socket socket, const TOffloadedTls& tls);

}  // namespace server
