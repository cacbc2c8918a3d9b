/*
 * Runs an HTTPS server on a loopback port, answering each request from a table of handlers keyed
 * by path. One background thread runs the io_context, and accepting, handshakes, reading, handlers
 * and writing all take place on it. A connection moves from Start through ReadHead and ReadBody to
 * Answer, each step starting the next when its asynchronous operation completes. Serve changes the
 * table by posting to that thread, so the table needs no lock.
 */
#include "TSoapStandIn.h"

#include <asio.hpp>
#include <asio/ssl.hpp>

#include <openssl/pem.h>

#include <atomic>
#include <future>
#include <map>
#include <thread>

#include "EScriptFailure.h"

namespace {

using TTlsStream = asio::ssl::stream<asio::ip::tcp::socket>;

// Limit on the declared Content-Length, 1048576 bytes; a request declaring more is dropped without
// a reply.
constexpr std::size_t kMaxRequestBytes = 1u << 20;

// The get1 call adds a reference, hence the X509_free. The memory behind data belongs to the BIO,
// so it is copied into pem before BIO_free.
std::string PeerCertificatePem(SSL* ssl) {
    X509* peer = SSL_get1_peer_certificate(ssl);
    if (peer == nullptr) return {};
    BIO* out = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(out, peer);
    char* data = nullptr;
    const long size = BIO_get_mem_data(out, &data);
    std::string pem(data, static_cast<std::size_t>(size));
    BIO_free(out);
    X509_free(peer);
    return pem;
}

const char* StatusText(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

// Matches names without regard to case, starting after the first line break so that the request
// line is skipped. For "Content-Length: 12" the colon is at offset 14, the space after it is
// skipped and "12" is returned. A missing header gives an empty string, which ReadHead turns into
// length 0.
std::string HeaderOf(const std::string& head, const std::string& name) {
    std::size_t at = 0;
    while ((at = head.find("\r\n", at)) != std::string::npos) {
        at += 2;
        if (head.size() - at < name.size() + 1) break;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(head[at + i])) ==
                   std::tolower(static_cast<unsigned char>(name[i]));
        if (!same || head[at + name.size()] != ':') continue;
        std::size_t start = at + name.size() + 1, end = head.find("\r\n", start);
        while (start < end && head[start] == ' ') ++start;
        return head.substr(start, end - start);
    }
    return {};
}

}  // namespace

struct TSoapStandIn::TImpl {
    asio::io_context io;
    asio::ssl::context tls{asio::ssl::context::tls_server};
    asio::ip::tcp::acceptor acceptor{io};
    std::map<std::string, THandler> handlers;
    std::thread loop;
    // Atomic because the loop thread increments it while RefusedHandshakes may read it from
    // another.
    std::atomic<int> refused{0};

    // One connection: handshake, one request, one reply, close.
    struct TConnection : std::enable_shared_from_this<TConnection> {
        TImpl& owner;
        TTlsStream stream;
        asio::streambuf input;
        std::string reply;
        explicit TConnection(TImpl& impl, asio::ip::tcp::socket socket)
            : owner(impl), stream(std::move(socket), impl.tls) {}

        void Start() {
            // Each pending operation holds self, which keeps the connection alive. A callback that
            // returns without starting another operation lets go of it, and destroying it closes
            // the socket.
            auto self = shared_from_this();
            stream.async_handshake(asio::ssl::stream_base::server, [self](const asio::error_code& error) {
                if (error) {
                    ++self->owner.refused;
                    return;
                }
                self->ReadHead();
            });
        }
        void ReadHead() {
            auto self = shared_from_this();
            asio::async_read_until(stream, input, "\r\n\r\n", [self](const asio::error_code& error, std::size_t size) {
                if (error) return;
                std::string head(asio::buffers_begin(self->input.data()),
                                 asio::buffers_begin(self->input.data()) + static_cast<std::ptrdiff_t>(size));
                // The read may have gone past the blank line; size covers the head only, so what
                // stays in input is the start of the body.
                self->input.consume(size);
                const std::size_t length = std::strtoul(HeaderOf(head, "Content-Length").c_str(), nullptr, 10);
                if (length > kMaxRequestBytes) return;
                TStandInRequest request;
                const std::size_t space = head.find(' ');
                // For "POST /a HTTP/1.1" the spaces are at 4 and 7, so two characters from 5 give
                // "/a".
                request.Path = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
                request.ContentType = HeaderOf(head, "Content-Type");
                request.ClientCertificatePem = PeerCertificatePem(self->stream.native_handle());
                self->ReadBody(std::move(request), length);
            });
        }
        void ReadBody(TStandInRequest request, std::size_t length) {
            auto self = shared_from_this();
            const std::size_t have = input.size();
            // With length 100 and 30 bytes already buffered, 70 more are read. When the whole body
            // is there, zero are asked for and the callback still runs.
            asio::async_read(
                stream, input, asio::transfer_exactly(length > have ? length - have : 0),
                [self, request = std::move(request), length](const asio::error_code& error, std::size_t) mutable {
                    if (error) return;
                    request.Body.assign(asio::buffers_begin(self->input.data()),
                                        asio::buffers_begin(self->input.data()) + static_cast<std::ptrdiff_t>(length));
                    self->Answer(request);
                });
        }
        void Answer(const TStandInRequest& request) {
            // The handler runs on the loop thread, so while it works no other connection advances,
            // and an exception leaving it would end the process.
            auto found = owner.handlers.find(request.Path);
            TStandInReply answer = found != owner.handlers.end() ? found->second(request)
                                                                 : TStandInReply{TStandInReply::TKind::Whole, 404, ""};
            if (answer.Kind == TStandInReply::TKind::NeverAnswer) {
                // Kept alive by the pending read, which ends when the stand-in stops.
                auto self = shared_from_this();
                asio::async_read(stream, input, asio::transfer_at_least(1),
                                 [self](const asio::error_code&, std::size_t) {});
                return;
            }
            // Kept in a member because async_write only refers to the bytes, which must last until
            // it completes. Halving rounds down: a cut 5-byte body loses 2 bytes, and one of 0 or
            // 1 byte loses none.
            reply = "HTTP/1.1 " + std::to_string(answer.Status) + " " + StatusText(answer.Status) +
                    "\r\nContent-Type: application/soap+xml; charset=utf-8\r\nContent-Length: " +
                    std::to_string(answer.Body.size()) + "\r\nConnection: close\r\n\r\n" + answer.Body;
            // Cut: the headers promise the whole body, half of it comes, and
            // the connection closes.
            if (answer.Kind == TStandInReply::TKind::CutShort) reply.resize(reply.size() - answer.Body.size() / 2);
            auto self = shared_from_this();
            asio::async_write(stream, asio::buffer(reply), [self](const asio::error_code&, std::size_t) {
                asio::error_code ignored;
                self->stream.lowest_layer().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
                self->stream.lowest_layer().close(ignored);
            });
        }
    };

    void Accept() {
        acceptor.async_accept([this](const asio::error_code& error, asio::ip::tcp::socket socket) {
            if (error) return;
            std::make_shared<TConnection>(*this, std::move(socket))->Start();
            // Queues the next accept, which also keeps io.run() from running out of work.
            Accept();
        });
    }
};

TSoapStandIn::TSoapStandIn(const TStandInTls& tls) : impl_(std::make_unique<TImpl>()) {
    SSL_CTX* native = impl_->tls.native_handle();
    SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
    impl_->tls.use_certificate_chain_file(tls.Certificate.string());
    impl_->tls.use_private_key_file(tls.PrivateKey.string(), asio::ssl::context::pem);
    impl_->tls.load_verify_file(tls.ClientCa.string());
    // Without the second flag a client presenting no certificate would still pass the handshake.
    impl_->tls.set_verify_mode(asio::ssl::verify_peer | asio::ssl::verify_fail_if_no_peer_cert);
    // Port 0 lets the system choose a free port; Url reads it back from the acceptor.
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    impl_->acceptor.open(endpoint.protocol());
    impl_->acceptor.bind(endpoint);
    impl_->acceptor.listen();
    impl_->Accept();
    // Started after Accept has queued work, since run() returns at once when there is none.
    impl_->loop = std::thread([this] { impl_->io.run(); });
}

TSoapStandIn::~TSoapStandIn() {
    // Makes run() return even with operations pending, so that join cannot hang on an idle
    // connection. The thread must end before impl_ is destroyed.
    impl_->io.stop();
    impl_->loop.join();
}

// Serving a path again replaces its handler. Must not be called from a handler, as it would wait
// for the very thread it is blocking.
void TSoapStandIn::Serve(const std::string& path, THandler handler) {
    if (path.empty() || path[0] != '/') throw EScriptFailure("a stand-in's path starts with /: " + path);
    asio::post(impl_->io,
               [this, path, handler = std::move(handler)]() mutable { impl_->handlers[path] = std::move(handler); });
    // Served before Url is handed to a client: wait for the loop to take it.
    std::promise<void> taken;
    // Posted work runs in order on the single loop thread, so this runs once the handler is
    // stored. Capturing taken by reference holds because the function waits for it.
    asio::post(impl_->io, [&taken] { taken.set_value(); });
    taken.get_future().wait();
}

std::string TSoapStandIn::Url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(impl_->acceptor.local_endpoint().port()) + path;
}

// Counts every failed handshake, whatever the cause.
int TSoapStandIn::RefusedHandshakes() const { return impl_->refused.load(); }
