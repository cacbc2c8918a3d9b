#pragma once
// The bytes of one connection as the session sees them, over plain TCP or
// TLS, chosen when the connection is accepted. The session is written once
// against this; the two forms differ only in how a connection begins and
// ends. Every operation runs on the session's loop, at most one read and
// one write at a time. The TLS form is TOffloadedTlsStream.h's.
#include <asio.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <span>

namespace server {

class TByteStream {
public:
    using TDone = std::function<void(const asio::error_code&)>;
    using TTransferred = std::function<void(const asio::error_code&, std::size_t)>;

    virtual ~TByteStream() = default;

    // TLS: the server's side of the TLS handshake; TCP: nothing to do. A
    // TLS stream whose peer begins with anything but a TLS handshake record
    // (a client sending plain msgpack) fails with NotTlsError() at once, and
    // from then on writes in plain TCP: the one message it sends so is the
    // notice that tells the client, before it is closed.
    virtual void AsyncBegin(TDone done) = 0;
    virtual void AsyncReadSome(asio::mutable_buffer room, TTransferred done) = 0;
    virtual void AsyncWriteSome(std::span<const asio::const_buffer> pieces, TTransferred done) = 0;
    // Ends the sending side (TLS: close_notify, then nothing more), and reads
    // off and drops whatever the peer still sends, until it closes its side
    // or the read fails: done runs then. Lets a last reply reach a client
    // that is still sending, instead of being lost in a reset.
    virtual void AsyncEnd(TDone done) = 0;

    // The TCP socket underneath, for its options, its peer, its queue and
    // closing it at once (which cancels what is pending).
    virtual asio::ip::tcp::socket& Socket() = 0;
};

asio::error_code NotTlsError();

std::unique_ptr<TByteStream> MakePlainStream(asio::ip::tcp::socket socket);

}  // namespace server
