/*
 * Turns asio's asynchronous operations into blocking calls that keep the window alive. Each step
 * starts an operation whose handler sets a local done flag, and Await runs the io_context until
 * that flag is set or the deadline passes, pumping in between. Connect resolves, connects,
 * optionally runs TLS and checks the pinned fingerprint, then makes a fresh reader; Exchange
 * writes one request and feeds the reader until it yields a response. Handlers refer to locals of
 * the waiting method, so a wait given up must go through Abandon before that method returns.
 */
#include "TClientChannel.h"

#include <asio.hpp>
#include <asio/ssl.hpp>

#include <algorithm>
#include <optional>

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>

#include "ConnectionMessages.h"
#include "ESocketError.h"
#include "ETrustError.h"
#include "TResponseReader.h"
#include "TServerList.h"
#include "TlsTexts.h"
#include "component/WaitPump.h"
#include "wire/EWireError.h"

namespace {

using Clock = std::chrono::steady_clock;
using asio::ip::tcp;

// Serves three purposes in Await: the longest single wait for a handler, the least time between
// two pumps, and the length above which a pump moves the deadline.
constexpr std::chrono::milliseconds PumpInterval{30};

std::string Milliseconds(std::chrono::milliseconds timeout) { return std::to_string(timeout.count()); }

// The end of the stream, with the server's close_notify or without.
bool ClosedByPeer(const asio::error_code& error) {
    return error == asio::error::eof || error == asio::ssl::error::stream_truncated;
}

// A peer that took the connection and then dropped it, closed or reset
// (a write after its close is answered with a reset).
bool DroppedByPeer(const asio::error_code& error) {
    return ClosedByPeer(error) || error == asio::error::connection_reset || error == asio::error::broken_pipe ||
           error == asio::error::connection_aborted;
}

// Gives upper-case hex pairs joined by colons, so the bytes 0x0A 0xFF read "0A:FF" and a whole
// digest takes 95 characters. CheckFingerprint compares this text exactly, so pins must be held in
// the same form.
std::string Sha256Of(X509* certificate) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    X509_digest(certificate, EVP_sha256(), digest, &size);
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        if (i) out += ':';
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0xF];
    }
    return out;
}

}  // namespace

// Members are destroyed in reverse order, which matters here: the stream refers to the socket and
// was made from the context, so it is declared after both.
struct TClientChannel::TImpl {
    asio::io_context io;
    tcp::resolver resolver{io};
    tcp::socket socket{io};
    // Over TLS: the stream over socket, and its context, made per connection.
    std::optional<asio::ssl::context> tls;
    std::optional<asio::ssl::stream<tcp::socket&>> stream;
    std::optional<TResponseReader> reader;
    Clock::time_point lastPump = Clock::now();
    // Whether this connection has had a reply: a peer that closes before
    // the first one never answered at all.
    bool answered = false;

    // Runs the handlers until done is set; false when the deadline came first.
    // A pump that runs long moves the deadline on by its time: a modal window
    // opened from the pump runs its own loop there for as long as it is
    // open, and a reply that came meanwhile waits unread, not late.
    bool Await(const bool& done, Clock::time_point& deadline) {
        try {
            while (!done) {
                const auto now = Clock::now();
                if (now >= deadline) return false;
                // An io_context that ran out of work stays stopped, and run_one_for would then
                // return at once without running the new operation.
                if (io.stopped()) io.restart();
                io.run_one_for(std::min<Clock::duration>(deadline - now, PumpInterval));
                if (Clock::now() - lastPump >= PumpInterval) {
                    const auto pumpStart = Clock::now();
                    PumpWhileWaiting();
                    lastPump = Clock::now();
                    // With a limit of 30 ms, a pump of 200 ms gives the deadline 200 ms more,
                    // while one of 20 ms counts as waiting time.
                    if (lastPump - pumpStart > PumpInterval) deadline += lastPump - pumpStart;
                }
            }
            return true;
        } catch (...) {
            // PumpWhileWaiting may throw while the operation is still pending; its handler has to
            // run before the exception unwinds the locals it writes to.
            Abandon(done);
            throw;
        }
    }

    // Cancels the pending operation and runs its handler, which refers to the
    // caller's locals and so must not outlive them.
    void Abandon(const bool& done) {
        asio::error_code ignored;
        resolver.cancel();
        socket.close(ignored);
        // Cancelling only queues the handler with an error, so it still has to be run. If done is
        // already set, nothing is pending and the loop is skipped.
        while (!done) {
            if (io.stopped()) io.restart();
            io.run_one();
        }
    }

    void Shut() {
        asio::error_code ignored;
        socket.close(ignored);
        stream.reset();
        tls.reset();
        reader.reset();
    }

    // Runs operation on the TLS stream when there is one, else on the socket.
    template <class Operation>
    void OnStream(Operation operation) {
        // Socket and TLS stream are different types, so operation is a generic lambda, compiled
        // once for each.
        if (stream)
            operation(*stream);
        else
            operation(socket);
    }
};

TClientChannel::TClientChannel() : impl_(std::make_unique<TImpl>()) {}
// Defined here because unique_ptr needs the complete TImpl to delete it.
TClientChannel::~TClientChannel() = default;

bool TClientChannel::IsOpen() const { return impl_->socket.is_open(); }
bool TClientChannel::IsUsable() const {
    if (!IsOpen()) return false;
    pollfd watch{impl_->socket.native_handle(), POLLIN, 0};
    // A zero timeout makes poll answer at once. Only 0, no event, counts as usable: data, a
    // hang-up or an error gives 1, and a failed poll gives -1.
    return ::poll(&watch, 1, 0) == 0;
}

void TClientChannel::Close() { impl_->Shut(); }

void TClientChannel::Connect(const std::string& host, std::uint16_t port, const TServerTrust& trust,
                             std::chrono::milliseconds timeout, std::size_t maxReplyBytes) {
    Close();
    endpoint_ = TServerAddress{host, port}.Text();
    // One deadline covers lookup, connect and handshake: of 5000 ms, a lookup of 1000 and a
    // connect of 500 leave 3500 for TLS.
    auto deadline = Clock::now() + timeout;
    bool done = false;
    asio::error_code result;
    // The connect starts inside the lookup's handler, and done is set only at a failed lookup or
    // at the end of the connect, so a single Await covers both.
    impl_->resolver.async_resolve(
        host, std::to_string(port), [&](asio::error_code ec, tcp::resolver::results_type found) {
            if (ec) {
                result = ec;
                done = true;
                return;
            }
            asio::async_connect(impl_->socket, found, [&](asio::error_code connectError, const tcp::endpoint&) {
                result = connectError;
                done = true;
            });
        });
    if (!impl_->Await(done, deadline)) {
        impl_->Abandon(done);
        impl_->Shut();
        throw ESocketError(Message<TConnectionText::ConnectTimedOut>(endpoint_, Milliseconds(timeout)));
    }
    if (result) {
        impl_->Shut();
        const TSystemErrorText system = DescribeSystemError(result, host);
        throw ESocketError(Message<TConnectionText::CannotConnect>(endpoint_, system.What, system.Check));
    }
    asio::error_code ignored;
    impl_->socket.set_option(tcp::no_delay(true), ignored);
    if (!trust.PlainTcp) BeginTls(host, trust, deadline, timeout);
    impl_->reader.emplace(maxReplyBytes);
    impl_->answered = false;
}

void TClientChannel::BeginTls(const std::string& host, const TServerTrust& trust, Clock::time_point deadline,
                              std::chrono::milliseconds timeout) {
    // The message is built before the call, so it may still use what Shut releases. Returning the
    // exception keeps the throw visible at each place of failure.
    auto fail = [&](const std::string& why) -> ESocketError {
        impl_->Shut();
        return ESocketError(why);
    };
    asio::ssl::context& context = impl_->tls.emplace(asio::ssl::context::tls_client);
    SSL_CTX_set_min_proto_version(context.native_handle(), TLS1_2_VERSION);
    const bool pinned = !trust.PinnedSha256.empty();
    asio::error_code error;
    // A CA file replaces the system's authorities. With only a pin, neither is loaded; with
    // neither setting, the system's are used.
    if (!trust.CaFile.empty())
        context.load_verify_file(trust.CaFile, error);
    else if (!pinned)
        context.set_default_verify_paths(error);
    if (error)
        throw fail(TlsTexts::CannotReadCaFile(endpoint_, trust.CaFile,
                                              TlsTexts::CaFileReason(trust.CaFile, error.message())));
    // A pin alone stands for the certificate whoever signed it: checked once the handshake is done.
    context.set_verify_mode(pinned && trust.CaFile.empty() ? asio::ssl::verify_none : asio::ssl::verify_peer);

    auto& stream = impl_->stream.emplace(impl_->socket, context);
    SSL* ssl = stream.native_handle();
    asio::ip::make_address(host, error);
    if (error) {
        SSL_set_tlsext_host_name(ssl, host.c_str());
        SSL_set1_host(ssl, host.c_str());
    } else {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str());
    }

    bool done = false;
    stream.async_handshake(asio::ssl::stream_base::client, [&](const asio::error_code& ec) {
        error = ec;
        done = true;
    });
    if (!impl_->Await(done, deadline)) {
        impl_->Abandon(done);
        throw fail(Message<TConnectionText::ConnectTimedOut>(endpoint_, Milliseconds(timeout)));
    }
    if (error) {
        // Read before Shut destroys ssl, and asked first because the handshake's own error does
        // not say what was wrong with the certificate.
        const long verdict = SSL_get_verify_result(ssl);
        if (verdict != X509_V_OK) {
            impl_->Shut();
            throw ETrustError(TlsTexts::CertificateRefused(endpoint_, TlsTexts::VerifyReason(verdict, host),
                                                           trust.CaFile));
        }
        if (DroppedByPeer(error)) throw fail(Message<TConnectionText::NoServerAnswered>(endpoint_));
        if (error.category() != asio::error::get_ssl_category())
            throw fail(TlsTexts::HandshakeFailed(endpoint_, DescribeSystemError(error, host).What));
        throw fail(TlsTexts::HandshakeFailed(
            endpoint_,
            TlsTexts::HandshakeReason(ERR_GET_REASON(static_cast<unsigned long>(error.value())), error.message())));
    }
    if (pinned) CheckFingerprint(trust.PinnedSha256);
}

void TClientChannel::CheckFingerprint(const std::vector<std::string>& pinned) {
    // This call returns a reference of our own, hence the X509_free once the text is made, before
    // anything below can throw.
    X509* certificate = SSL_get1_peer_certificate(impl_->stream->native_handle());
    if (!certificate) {
        impl_->Shut();
        throw ETrustError(TlsTexts::NoCertificate(endpoint_));
    }
    const std::string received = Sha256Of(certificate);
    X509_free(certificate);
    // One match is enough, so with two pins the server may present either certificate.
    if (std::find(pinned.begin(), pinned.end(), received) == pinned.end()) {
        impl_->Shut();
        throw ETrustError(TlsTexts::FingerprintMismatch(endpoint_, pinned, received));
    }
}

TRpcResponse TClientChannel::Exchange(const msgpack::sbuffer& request, std::string_view what,
                                      std::chrono::milliseconds timeout) {
    if (!IsOpen()) throw ESocketError(Message<TConnectionText::NotConnected>(endpoint_));
    auto deadline = Clock::now() + timeout;
    auto fail = [&](const std::string& why) -> ESocketError {
        impl_->Shut();
        return ESocketError(why);
    };
    auto timedOut = [&](const bool& done) -> ESocketError {
        // The handler must run before fail closes the channel and the locals go. Closing also
        // keeps a late reply from being taken for the answer to the next call.
        impl_->Abandon(done);
        return fail(Message<TConnectionText::NoAnswer>(endpoint_, what, Milliseconds(timeout)));
    };
    auto lost = [&](const asio::error_code& ec) -> ESocketError {
        // A drop before the first reply means no server was behind the port; after one reply, the
        // same drop is reported as a lost connection.
        if (DroppedByPeer(ec) && !impl_->answered) return fail(Message<TConnectionText::NoServerAnswered>(endpoint_));
        const std::string why = ClosedByPeer(ec) ? std::string(TextOf(TConnectionText::ServerClosedIt))
                                                 : DescribeSystemError(ec, endpoint_).What;
        return fail(Message<TConnectionText::ConnectionLost>(endpoint_, what, why));
    };

    bool done = false;
    asio::error_code result;
    impl_->OnStream([&](auto& stream) {
        asio::async_write(stream, asio::buffer(request.data(), request.size()), [&](asio::error_code ec, std::size_t) {
            result = ec;
            done = true;
        });
    });
    if (!impl_->Await(done, deadline)) throw timedOut(done);
    if (result) throw lost(result);

    for (;;) {
        try {
            // Asked before reading, as the reader may already hold bytes that came with the
            // previous response.
            if (auto response = impl_->reader->Next()) {
                impl_->answered = true;
                return std::move(*response);
            }
        } catch (const EWireError& e) {
            throw fail(Message<TConnectionText::ReplyUnreadable>(endpoint_, what, e.Message()));
        }
        // Asked anew each round: Next may change where the following bytes belong, such as from
        // the sniffing chunk to the packet's own memory.
        const std::span<char> room = impl_->reader->Buffer();
        // Still true from the write or the previous read; without the reset, Await would return
        // before anything arrived.
        done = false;
        std::size_t received = 0;
        impl_->OnStream([&](auto& stream) {
            stream.async_read_some(asio::buffer(room.data(), room.size()), [&](asio::error_code ec, std::size_t bytes) {
                result = ec;
                received = bytes;
                done = true;
            });
        });
        if (!impl_->Await(done, deadline)) throw timedOut(done);
        if (result) throw lost(result);
        impl_->reader->Consumed(received);
    }
}
