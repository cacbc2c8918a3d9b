#include "TByteStream.h"

namespace server {
namespace {

// What the peer still sends after the end is read here and dropped.
constexpr std::size_t DrainBytes = 4096;

class TPlainStream final : public TByteStream {
public:
    explicit TPlainStream(asio::ip::tcp::socket socket) : socket_(std::move(socket)) {}

    void AsyncBegin(TDone done) override { asio::post(socket_.get_executor(), [done] { done({}); }); }

    void AsyncReadSome(asio::mutable_buffer room, TTransferred done) override {
        socket_.async_read_some(room, std::move(done));
    }

    void AsyncWriteSome(std::span<const asio::const_buffer> pieces, TTransferred done) override {
        socket_.async_write_some(pieces, std::move(done));
    }

    void AsyncEnd(TDone done) override {
        asio::error_code ignored;
        socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
        Drain(std::move(done));
    }

    asio::ip::tcp::socket& Socket() override { return socket_; }

private:
    void Drain(TDone done) {
        socket_.async_read_some(asio::buffer(drain_), [this, done](const asio::error_code& error, std::size_t) {
            if (error)
                done(error);
            else
                Drain(done);
        });
    }

    asio::ip::tcp::socket socket_;
    char drain_[DrainBytes];
};

class TTlsStream final : public TByteStream {
public:
    TTlsStream(asio::ip::tcp::socket socket, asio::ssl::context& context) : stream_(std::move(socket), context) {}

    void AsyncBegin(TDone done) override { stream_.async_handshake(asio::ssl::stream_base::server, std::move(done)); }

    void AsyncReadSome(asio::mutable_buffer room, TTransferred done) override {
        stream_.async_read_some(room, std::move(done));
    }

    // TLS takes the first piece only, a record at most at a time; the caller
    // goes on with the rest.
    void AsyncWriteSome(std::span<const asio::const_buffer> pieces, TTransferred done) override {
        stream_.async_write_some(pieces, std::move(done));
    }

    // OpenSSL drops the records that come after its close_notify has gone,
    // so the shutdown's wait for the peer's own is the drain.
    void AsyncEnd(TDone done) override { stream_.async_shutdown(std::move(done)); }

    asio::ip::tcp::socket& Socket() override { return stream_.next_layer(); }

private:
    asio::ssl::stream<asio::ip::tcp::socket> stream_;
};

}  // namespace

std::unique_ptr<TByteStream> MakeByteStream(asio::ip::tcp::socket socket, asio::ssl::context* tls) {
    if (tls) return std::make_unique<TTlsStream>(std::move(socket), *tls);
    return std::make_unique<TPlainStream>(std::move(socket));
}

}  // namespace server
