/*
 * Serves a session over a bare TCP socket: reads and writes go straight to the socket, while
 * beginning a connection merely posts its completion. Ending one is a loop of reads that runs
 * until the first error, the peer's orderly close included, and hands that error to the caller.
 */
#include "TByteStream.h"

namespace server {
namespace {

// What the peer still sends after the end is read here and dropped.
constexpr std::size_t DrainBytes = 4096;

// Ends the sending side of socket, then reads into drain until the peer has closed.
void EndPlain(asio::ip::tcp::socket& socket, char (&drain)[DrainBytes], TByteStream::TDone done) {
    asio::error_code ignored;
    // A failure here is not reported: on a broken connection the read that follows ends the drain
    // with its own error.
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
    // A clear error and zero bytes make the first call start a read; each completed read then
    // moves the same object into the next one.
    TDrain{socket, drain, std::move(done)}({}, 0);
}

class TPlainStream final : public TByteStream {
public:
    explicit TPlainStream(asio::ip::tcp::socket socket) : socket_(std::move(socket)) {}

    void AsyncBegin(TDone done) override {
        // Posted rather than called directly, so done never runs inside AsyncBegin.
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

}  // namespace

asio::error_code NotTlsError() { return std::make_error_code(std::errc::protocol_not_supported); }

std::unique_ptr<TByteStream> MakePlainStream(asio::ip::tcp::socket socket) {
    return std::make_unique<TPlainStream>(std::move(socket));
}

}  // namespace server
