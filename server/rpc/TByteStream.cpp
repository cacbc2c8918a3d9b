#include "TByteStream.h"

#include <sys/socket.h>

namespace server {
namespace {

// What the peer still sends after the end is read here and dropped.
constexpr std::size_t DrainBytes = 4096;
// The first byte of every TLS connection: a record of the handshake's type.
constexpr unsigned char TlsHandshakeRecord = 0x16;

// Ends the sending side of socket, then reads into drain until the peer has closed.
void EndPlain(asio::ip::tcp::socket& socket, char (&drain)[DrainBytes], TByteStream::TDone done) {
    asio::error_code ignored;
    socket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    struct TDrain {
        asio::ip::tcp::socket& Socket;
        char (&Buffer)[DrainBytes];
        TByteStream::TDone Done;
        void operator()(const asio::error_code& error, std::size_t) {
            if (error) return Done(error);
            Socket.async_read_some(asio::buffer(Buffer), std::move(*this));
        }
    };
    TDrain{socket, drain, std::move(done)}({}, 0);
}

class TPlainStream final : public TByteStream {
public:
    explicit TPlainStream(asio::ip::tcp::socket socket) : socket_(std::move(socket)) {}

    void AsyncBegin(TDone done) override {
        asio::post(socket_.get_executor(), [done] { done({}); });
    }

    void AsyncReadSome(asio::mutable_buffer room, TTransferred done) override {
        socket_.async_read_some(room, std::move(done));
    }

    void AsyncWriteSome(std::span<const asio::const_buffer> pieces, TTransferred done) override {
        socket_.async_write_some(pieces, std::move(done));
    }

    void AsyncEnd(TDone done) override { EndPlain(socket_, drain_, std::move(done)); }

    asio::ip::tcp::socket& Socket() override { return socket_; }

private:
    asio::ip::tcp::socket socket_;
    char drain_[DrainBytes];
};

class TTlsStream final : public TByteStream {
public:
    TTlsStream(asio::ip::tcp::socket socket, asio::ssl::context& context) : stream_(std::move(socket), context) {}

    void AsyncBegin(TDone done) override {
        Socket().async_wait(asio::socket_base::wait_read, [this, done](const asio::error_code& error) {
            if (error) return done(error);
            unsigned char first = 0;
            if (::recv(Socket().native_handle(), &first, 1, MSG_PEEK | MSG_DONTWAIT) == 1 &&
                first != TlsHandshakeRecord) {
                plain_ = true;
                return done(NotTlsError());
            }
            stream_.async_handshake(asio::ssl::stream_base::server, done);
        });
    }

    void AsyncReadSome(asio::mutable_buffer room, TTransferred done) override {
        stream_.async_read_some(room, std::move(done));
    }

    // TLS takes the first piece only, a record at most at a time; the caller
    // goes on with the rest.
    void AsyncWriteSome(std::span<const asio::const_buffer> pieces, TTransferred done) override {
        if (plain_)
            Socket().async_write_some(pieces, std::move(done));
        else
            stream_.async_write_some(pieces, std::move(done));
    }

    // OpenSSL drops the records that come after its close_notify has gone,
    // so the shutdown's wait for the peer's own is the drain.
    void AsyncEnd(TDone done) override {
        if (plain_)
            EndPlain(Socket(), drain_, std::move(done));
        else
            stream_.async_shutdown(std::move(done));
    }

    asio::ip::tcp::socket& Socket() override { return stream_.next_layer(); }

private:
    asio::ssl::stream<asio::ip::tcp::socket> stream_;
    bool plain_ = false;  // the peer spoke no TLS: only its notice is written, in plain TCP
    char drain_[DrainBytes];
};

}  // namespace

asio::error_code NotTlsError() { return std::make_error_code(std::errc::protocol_not_supported); }

std::unique_ptr<TByteStream> MakeByteStream(asio::ip::tcp::socket socket, asio::ssl::context* tls) {
    if (tls) return std::make_unique<TTlsStream>(std::move(socket), *tls);
    return std::make_unique<TPlainStream>(std::move(socket));
}

}  // namespace server
