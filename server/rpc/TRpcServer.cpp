#include "TRpcServer.h"

#include <asio.hpp>
#include <asio/ssl.hpp>

#include <atomic>
#include <thread>

#include "ReplyMemory.h"
#include "RpcLog.h"
#include "TByteStream.h"
#include "TEventLoops.h"
#include "THandshakePool.h"
#include "TOffloadedTlsStream.h"
#include "TRpcSession.h"
#include "UsableCores.h"
#include "contract/EServerError.h"
#include "contract/ServerMessages.h"
#include "core/QuotedText.h"
#include "core/SystemErrorText.h"

namespace server {
namespace {

// When accepting fails (out of descriptors, say), wait before trying again
// rather than spinning.
constexpr std::chrono::milliseconds AcceptRetry{100};
// How often a certificate near its end is warned of again while serving.
constexpr std::chrono::hours CertificateCheckEvery{24};

// asio's own category of the system's errors is not the standard library's.
std::string ReasonOf(const asio::error_code& error) {
    return error.category() == asio::system_category() ? SystemErrorText(error.value()) : SystemErrorText(error);
}

std::string Where(const TRpcServerConfig& config) { return config.Address + ":" + std::to_string(config.Port); }

std::optional<asio::ssl::context> TlsOf(const TRpcServerConfig& config) {
    if (config.PlainTcp) return std::nullopt;
    if (config.Tls.CertificateChain.empty() || config.Tls.PrivateKey.empty())
        throw EServerError(Message<TServerText::TlsPairMissing>());
    return MakeServerTlsContext(config.Tls);
}

unsigned LoopCount(const TRpcServerConfig& config) { return config.Threads ? config.Threads : UsableCores(); }

std::unique_ptr<THandshakePool> HandshakePoolOf(const TRpcServerConfig& config) {
    if (config.PlainTcp) return nullptr;
    return std::make_unique<THandshakePool>(config.HandshakeThreads);
}

}  // namespace

class TRpcServer::TImpl {
public:
    TImpl(TRpcServerConfig config, TAuthenticator& auth, std::vector<TServerObject*> objects)
        : config_(std::move(config)),
          objects_(std::move(objects)),
          tls_(TlsOf(config_)),
          handshakes_(HandshakePoolOf(config_)),
          pending_(config_.PendingCaps),
          budget_(config_.ReplyMemoryBytes, [this] { TrimWhenQuiet(); }),
          loops_(LoopCount(config_)),
          callLoops_(LoopCount(config_)),
          checks_(std::make_unique<TLoginChecks>(auth, config_.LoginChecks)) {
        asio::error_code error;
        const auto address = asio::ip::make_address(config_.Address, error);
        if (error)
            throw EServerError(Message<TServerText::ListenNotAnAddress>(Where(config_),
                                                                        QuotedText(config_.Address, '\'')));
        const asio::ip::tcp::endpoint endpoint(address, config_.Port);
        acceptor_.open(endpoint.protocol(), error);
        if (!error) acceptor_.set_option(asio::ip::tcp::acceptor::reuse_address(true), error);
        if (!error) acceptor_.bind(endpoint, error);
        if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
        if (error) throw EServerError(Message<TServerText::ListenFailed>(Where(config_), ReasonOf(error)));
        Accept();
        if (tls_) WarnOfCertificateEnd();
    }

    // The sessions the loops still hold leave the budget as they go, after
    // the timer of the wait for quiet: no such wait is started then.
    ~TImpl() {
        stopping_ = true;
        checks_.reset();      // its threads post replies to the sessions' loops until they are joined
        handshakes_.reset();  // as do its threads, with each handshake's step
        loops_.Shutdown();
        callLoops_.Shutdown();
    }

    std::uint16_t Port() const { return acceptor_.local_endpoint().port(); }

    void Run() {
        const std::vector<std::jthread> calls = callLoops_.RunFrom(0);
        const std::vector<std::jthread> helpers = loops_.RunFrom(1);
        try {
            Main().run();
        } catch (...) {
            Stop();  // or the other loops, joined as they go, would run on
            throw;
        }
    }

    void Stop() {
        loops_.Stop();
        callLoops_.Stop();
    }
    TReplyMemoryUse ReplyMemoryUse() const { return budget_.Use(); }
    std::size_t OpenConnections() const { return *openConnections_; }
    std::uint64_t LoginsSubmitted() const { return pending_.LoginsSubmitted(); }

private:
    // The loop of the acceptor and of the server's own timers.
    asio::io_context& Main() { return loops_.First(); }

    // (Re)starts the wait for quiet; a big reply admitted meanwhile keeps
    // the memory, as its wait ends with something held.
    void TrimWhenQuiet() {
        if (stopping_) return;
        asio::post(Main(), [this] {
            trimTimer_.expires_after(config_.QuietBeforeTrim);
            trimTimer_.async_wait([this](const asio::error_code& error) {
                if (error || budget_.Use().HeldBytes != 0) return;
                for (TServerObject* object : objects_) object->ReleaseMemory();
                ReturnFreeMemory();
            });
        });
    }

    // Now and every day after, while the certificate is near its end or past it.
    void WarnOfCertificateEnd() {
        const auto warning = CertificateEndWarning(config_.Tls.CertificateChain, CertificateNotAfter(*tls_),
                                                   std::chrono::system_clock::now());
        if (warning) LogRpc(*warning, ELogLevel::Warning);
        certificateTimer_.expires_after(CertificateCheckEvery);
        certificateTimer_.async_wait([this](const asio::error_code& error) {
            if (!error) WarnOfCertificateEnd();
        });
    }

    void Accept() {
        acceptor_.async_accept(loops_.Next(), [this](const asio::error_code& error, asio::ip::tcp::socket socket) {
            if (error) {
                LogRpc("accepting a connection failed: " + error.message());
                retry_.expires_after(AcceptRetry);
                retry_.async_wait([this](const asio::error_code&) { Accept(); });
                return;
            }
            // The session starts on its own loop, where the caps may close it.
            const auto loop = socket.get_executor();
            auto* made = new TRpcSession(StreamOver(std::move(socket)), config_, *checks_, objects_, budget_, pending_,
                                         callLoops_);
            ++*openConnections_;
            // Counted until the last holder lets the session go (or, should
            // this allocation fail, at once).
            const std::shared_ptr<TRpcSession> session(made, [open = openConnections_](TRpcSession* gone) {
                delete gone;
                --*open;
            });
            session->Admit();
            asio::post(loop, [session] { session->Start(); });
            Accept();
        });
    }

    std::unique_ptr<TByteStream> StreamOver(asio::ip::tcp::socket socket) {
        if (!tls_) return MakePlainStream(std::move(socket));
        return MakeOffloadedTlsStream(std::move(socket),
                                      {tls_->native_handle(), *handshakes_, config_.TlsHandshakeTimeout});
    }

    TRpcServerConfig config_;
    std::vector<TServerObject*> objects_;
    std::optional<asio::ssl::context> tls_;
    std::unique_ptr<THandshakePool> handshakes_;  // null in plain TCP
    TPendingConnections pending_;
    std::atomic<bool> stopping_ = false;
    // Shared with the sessions, which the loops may let go after the server.
    const std::shared_ptr<std::atomic<std::size_t>> openConnections_ = std::make_shared<std::atomic<std::size_t>>(0);
    TReplyBudget budget_;  // outlives the sessions, which the loops hold
    // A connection lives on one serving loop for its whole life, taking the
    // loops in turn; a call that may take long or whose packet streams runs
    // on a call loop meanwhile (TRpcSession), so that it holds up no other
    // connection of its loop.
    TEventLoops loops_;
    TEventLoops callLoops_;
    asio::ip::tcp::acceptor acceptor_{Main()};
    asio::steady_timer retry_{Main()};
    asio::steady_timer trimTimer_{Main()};
    asio::steady_timer certificateTimer_{Main()};
    std::unique_ptr<TLoginChecks> checks_;
};

TRpcServer::TRpcServer(TRpcServerConfig config, TAuthenticator& auth, std::vector<TServerObject*> objects)
    : impl_(std::make_unique<TImpl>(std::move(config), auth, std::move(objects))) {}
TRpcServer::~TRpcServer() = default;
std::uint16_t TRpcServer::Port() const { return impl_->Port(); }
void TRpcServer::Run() { impl_->Run(); }
void TRpcServer::Stop() { impl_->Stop(); }
TReplyMemoryUse TRpcServer::ReplyMemoryUse() const { return impl_->ReplyMemoryUse(); }
std::size_t TRpcServer::OpenConnections() const { return impl_->OpenConnections(); }
std::uint64_t TRpcServer::LoginsSubmitted() const { return impl_->LoginsSubmitted(); }

}  // namespace server
