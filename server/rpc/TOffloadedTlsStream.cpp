#include "TOffloadedTlsStream.h"

#include <asio/ssl/error.hpp>
#include <openssl/err.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <new>
#include <string>
#include <vector>

namespace server {
namespace {

// The first byte of every TLS connection: a record of the handshake's type.
constexpr unsigned char TlsHandshakeRecord = 0x16;
// The most plaintext one record holds: a write takes no more at a time.
constexpr std::size_t RecordBytes = 16384;
// What one read off the socket takes: a whole record with its overhead.
constexpr std::size_t ReadBytes = RecordBytes + 2048;

// What OpenSSL's error queue holds for the thread that called, as asio
// names its own TLS errors.
asio::error_code ErrorOf(int sslError) {
    if (const unsigned long code = ERR_get_error()) return {static_cast<int>(code), asio::error::get_ssl_category()};
    if (sslError == SSL_ERROR_ZERO_RETURN) return asio::error::eof;
    return asio::ssl::error::unexpected_result;
}

std::string TakeOutput(BIO* out) {
    std::string bytes(static_cast<std::size_t>(BIO_ctrl_pending(out)), '\0');
    if (!bytes.empty()) BIO_read(out, bytes.data(), static_cast<int>(bytes.size()));
    return bytes;
}

// Shared by the stream, its pending handlers and a handshake step on the
// pool, so that whichever ends last frees it. Everything but Step runs on
// the socket's loop.
class TCore final : public std::enable_shared_from_this<TCore> {
public:
    using TDone = TByteStream::TDone;
    using TTransferred = TByteStream::TTransferred;

    TCore(asio::ip::tcp::socket socket, const TOffloadedTls& tls)
        : socket_(std::move(socket)), pool_(tls.Pool), limit_(tls.HalfDoneLimit), halfDone_(socket_.get_executor()) {
        ssl_ = SSL_new(tls.Context);
        BIO* in = BIO_new(BIO_s_mem());
        BIO* out = BIO_new(BIO_s_mem());
        if (!ssl_ || !in || !out) {
            BIO_free(in);
            BIO_free(out);
            SSL_free(ssl_);
            throw std::bad_alloc();
        }
        SSL_set_bio(ssl_, in, out);  // the SSL object owns both from here
        SSL_set_accept_state(ssl_);
        SSL_set_options(ssl_, SSL_OP_NO_RENEGOTIATION);
        SSL_set_mode(ssl_, SSL_MODE_RELEASE_BUFFERS);
    }
    ~TCore() { SSL_free(ssl_); }

    asio::ip::tcp::socket& Socket() { return socket_; }

    void Begin(TDone done) {
        socket_.async_wait(asio::socket_base::wait_read,
                           [self = shared_from_this(), done](const asio::error_code& error) {
                               if (error) return done(error);
                               unsigned char first = 0;
                               if (::recv(self->socket_.native_handle(), &first, 1, MSG_PEEK | MSG_DONTWAIT) == 1 &&
                                   first != TlsHandshakeRecord) {
                                   self->plain_ = true;
                                   return done(NotTlsError());
                               }
                               self->StartHalfDoneLimit();
                               self->ReadForHandshake(done);
                           });
    }

    void ReadSome(asio::mutable_buffer room, TTransferred done) {
        ERR_clear_error();
        const int got = SSL_read(ssl_, room.data(), static_cast<int>(std::min<std::size_t>(room.size(), INT32_MAX)));
        const int sslError = got > 0 ? SSL_ERROR_NONE : SSL_get_error(ssl_, got);
        const asio::error_code error =
            got > 0 || sslError == SSL_ERROR_WANT_READ ? asio::error_code() : ErrorOf(sslError);
        SendWhatOpenSslWrote();  // an alert, a refusal to renegotiate
        if (sslError != SSL_ERROR_WANT_READ) {
            const std::size_t bytes = got > 0 ? static_cast<std::size_t>(got) : 0;
            asio::post(socket_.get_executor(), [done, error, bytes] { done(error, bytes); });
            return;
        }
        ReadIntoEngine([self = shared_from_this(), room, done](const asio::error_code& error) {
            if (error) return done(error, 0);
            self->ReadSome(room, done);
        });
    }

    // The first piece only, a record at most: the caller goes on with the rest.
    void WriteSome(std::span<const asio::const_buffer> pieces, TTransferred done) {
        if (plain_) return socket_.async_write_some(pieces, std::move(done));
        const auto piece =
            std::find_if(pieces.begin(), pieces.end(), [](const asio::const_buffer& b) { return b.size() > 0; });
        if (piece == pieces.end()) return asio::post(socket_.get_executor(), [done] { done({}, 0); });
        ERR_clear_error();
        const int put = SSL_write(ssl_, piece->data(), static_cast<int>(std::min(piece->size(), RecordBytes)));
        if (put <= 0) {
            const asio::error_code error = ErrorOf(SSL_get_error(ssl_, put));
            return asio::post(socket_.get_executor(), [done, error] { done(error, 0); });
        }
        Send(TakeOutput(SSL_get_wbio(ssl_)),
             [done, put](const asio::error_code& error) { done(error, error ? 0 : static_cast<std::size_t>(put)); });
    }

    // OpenSSL drops the records that come after its close_notify has gone,
    // so the wait for the peer's own is the drain.
    void End(TDone done) {
        if (plain_) {
            asio::error_code ignored;
            socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
            return Drain(std::move(done));
        }
        ERR_clear_error();
        SSL_shutdown(ssl_);
        Send(TakeOutput(SSL_get_wbio(ssl_)), [self = shared_from_this(), done](const asio::error_code& error) {
            if (error) return done(error);
            self->AwaitCloseNotify(done);
        });
    }

private:
    // What a handshake step did, taken back to the loop.
    struct TStep {
        bool Done = false;
        asio::error_code Error;
        std::string Output;
    };

    void StartHalfDoneLimit() {
        halfDone_.expires_after(limit_);
        halfDone_.async_wait([weak = weak_from_this()](const asio::error_code& error) {
            const auto self = weak.lock();
            if (error || !self || self->handshakeOver_) return;
            self->timedOut_ = true;
            asio::error_code ignored;
            self->socket_.cancel(ignored);  // what the handshake waits on ends at once
        });
    }

    // The handshake's own end, whatever it is; the limit's end wins.
    void EndHandshake(const TDone& done, asio::error_code error) {
        handshakeOver_ = true;
        halfDone_.cancel();
        done(timedOut_ ? asio::error::timed_out : error);
    }

    void ReadForHandshake(TDone done) {
        ReadIntoEngine([self = shared_from_this(), done](const asio::error_code& error) {
            if (error || self->timedOut_) return self->EndHandshake(done, error);
            self->StepOnPool(done);
        });
    }

    // The job holds the core alive, and hands it on to the loop with its
    // result: the last holder never lets it go on the pool.
    void StepOnPool(TDone done) {
        pool_.Post([self = shared_from_this(), done, loop = socket_.get_executor()]() mutable {
            TStep step = self->Step();
            asio::post(loop, [self = std::move(self), done = std::move(done), step = std::move(step)]() mutable {
                self->OnStep(done, std::move(step));
            });
        });
    }

    // On the pool: touches the SSL object and its buffers only.
    TStep Step() {
        ERR_clear_error();
        const int result = SSL_do_handshake(ssl_);
        TStep step;
        step.Done = result == 1;
        if (!step.Done) {
            const int sslError = SSL_get_error(ssl_, result);
            if (sslError != SSL_ERROR_WANT_READ) step.Error = ErrorOf(sslError);
        }
        step.Output = TakeOutput(SSL_get_wbio(ssl_));
        return step;
    }

    // A failed step's alert goes to the peer before the failure is told.
    void OnStep(const TDone& done, TStep step) {
        if (timedOut_ || !socket_.is_open()) return EndHandshake(done, asio::error::operation_aborted);
        const bool finished = step.Done;
        Send(std::move(step.Output),
             [self = shared_from_this(), done, finished, failed = step.Error](const asio::error_code& error) {
                 if (failed || error || finished || self->timedOut_)
                     return self->EndHandshake(done, failed ? failed : error);
                 self->ReadForHandshake(done);
             });
    }

    // Reads what has come off the socket into the engine's input; a peer
    // that closes before its close_notify has truncated the stream.
    void ReadIntoEngine(TDone done) {
        socket_.async_read_some(asio::buffer(in_), [self = shared_from_this(), done](const asio::error_code& error,
                                                                                     std::size_t bytes) {
            if (error) return done(error == asio::error::eof ? asio::ssl::error::stream_truncated : error);
            BIO_write(SSL_get_rbio(self->ssl_), self->in_.data(), static_cast<int>(bytes));
            done({});
        });
    }

    void AwaitCloseNotify(TDone done) {
        ReadIntoEngine([self = shared_from_this(), done](const asio::error_code& error) {
            if (error) return done(error);
            ERR_clear_error();
            const int result = SSL_shutdown(self->ssl_);
            if (result == 1) return done({});
            if (result < 0 && SSL_get_error(self->ssl_, result) != SSL_ERROR_WANT_READ)
                return done(ErrorOf(SSL_get_error(self->ssl_, result)));
            self->AwaitCloseNotify(done);
        });
    }

    void Drain(TDone done) {
        socket_.async_read_some(asio::buffer(in_),
                                [self = shared_from_this(), done](const asio::error_code& error, std::size_t) {
                                    if (error) return done(error);
                                    self->Drain(done);
                                });
    }

    void SendWhatOpenSslWrote() {
        if (BIO_ctrl_pending(SSL_get_wbio(ssl_)) > 0) Send(TakeOutput(SSL_get_wbio(ssl_)), {});
    }

    // One write on the socket at a time: bytes that come meanwhile (a
    // read's alert while a reply goes) wait, in order, for the next one.
    // then (if any) runs once bytes have gone.
    void Send(std::string bytes, TDone then) {
        queued_ += bytes;
        queuedThen_.push_back(std::move(then));
        if (!sending_) SendQueued();
    }

    void SendQueued() {
        sending_ = true;
        inFlight_ = std::move(queued_);
        queued_.clear();
        std::vector<TDone> then = std::move(queuedThen_);
        queuedThen_.clear();
        asio::async_write(socket_, asio::buffer(inFlight_),
                          [self = shared_from_this(), then = std::move(then)](const asio::error_code& error,
                                                                              std::size_t) {
                              self->sending_ = false;
                              if (!self->queuedThen_.empty()) self->SendQueued();
                              for (const TDone& one : then)
                                  if (one) one(error);
                          });
    }

    asio::ip::tcp::socket socket_;
    SSL* ssl_ = nullptr;
    THandshakePool& pool_;
    const std::chrono::milliseconds limit_;
    asio::steady_timer halfDone_;
    bool timedOut_ = false;
    bool handshakeOver_ = false;  // a limit's end queued meanwhile changes nothing
    bool plain_ = false;          // the peer spoke no TLS: only its notice is written, in plain TCP
    std::array<char, ReadBytes> in_;
    std::string inFlight_, queued_;
    std::vector<TDone> queuedThen_;
    bool sending_ = false;
};

class TOffloadedTlsStream final : public TByteStream {
public:
    TOffloadedTlsStream(asio::ip::tcp::socket socket, const TOffloadedTls& tls)
        : core_(std::make_shared<TCore>(std::move(socket), tls)) {}

    void AsyncBegin(TDone done) override { core_->Begin(std::move(done)); }
    void AsyncReadSome(asio::mutable_buffer room, TTransferred done) override {
        core_->ReadSome(room, std::move(done));
    }
    void AsyncWriteSome(std::span<const asio::const_buffer> pieces, TTransferred done) override {
        core_->WriteSome(pieces, std::move(done));
    }
    void AsyncEnd(TDone done) override { core_->End(std::move(done)); }
    asio::ip::tcp::socket& Socket() override { return core_->Socket(); }

private:
    std::shared_ptr<TCore> core_;
};

}  // namespace

std::unique_ptr<TByteStream> MakeOffloadedTlsStream(asio::ip::tcp::socket socket, const TOffloadedTls& tls) {
    return std::make_unique<TOffloadedTlsStream>(std::move(socket), tls);
}

}  // namespace server
