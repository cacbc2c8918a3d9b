#include "TRpcServer.h"

#include <asio.hpp>
#include <asio/ssl.hpp>

#include <thread>

#include "ReplyMemory.h"
#include "RpcLog.h"
#include "TByteStream.h"
#include "TRpcSession.h"
#include "contract/EServerError.h"

namespace server {
namespace {

// When accepting fails (out of descriptors, say), wait before trying again
// rather than spinning.
constexpr std::chrono::milliseconds AcceptRetry{100};

std::string Where(const TRpcServerConfig& config) { return config.Address + ":" + std::to_string(config.Port); }

std::optional<asio::ssl::context> TlsOf(const TRpcServerConfig& config) {
    if (config.PlainTcp) return std::nullopt;
    if (config.Tls.CertificateChain.empty() || config.Tls.PrivateKey.empty())
        throw EServerError("no TLS certificate chain and private key given; plain TCP must be asked for explicitly");
    return MakeServerTlsContext(config.Tls);
}

}  // namespace

class TRpcServer::TImpl {
public:
    TImpl(TRpcServerConfig config, TAuthenticator& auth, std::vector<TServerObject*> objects)
        : config_(std::move(config)),
          objects_(std::move(objects)),
          tls_(TlsOf(config_)),
          pending_(config_.PendingCaps),
          budget_(config_.ReplyMemoryBytes, [this] { TrimWhenQuiet(); }),
          checks_(auth, config_.LoginChecks) {
        asio::error_code error;
        const auto address = asio::ip::make_address(config_.Address, error);
        if (error) throw EServerError("cannot listen on " + Where(config_) + ": not an IP address");
        const asio::ip::tcp::endpoint endpoint(address, config_.Port);
        acceptor_.open(endpoint.protocol(), error);
        if (!error) acceptor_.set_option(asio::ip::tcp::acceptor::reuse_address(true), error);
        if (!error) acceptor_.bind(endpoint, error);
        if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
        if (error) throw EServerError("cannot listen on " + Where(config_) + ": " + error.message());
        Accept();
    }

    // The sessions io_ still holds leave the budget as io_ goes, after the
    // timer of the wait for quiet: no such wait is started then.
    ~TImpl() { stopping_ = true; }

    std::uint16_t Port() const { return acceptor_.local_endpoint().port(); }

    void Run() {
        const unsigned count = config_.Threads ? config_.Threads : std::max(1u, std::thread::hardware_concurrency());
        std::vector<std::thread> helpers;
        for (unsigned i = 1; i < count; ++i) helpers.emplace_back([this] { io_.run(); });
        io_.run();
        for (std::thread& helper : helpers) helper.join();
    }

    void Stop() { io_.stop(); }
    TReplyMemoryUse ReplyMemoryUse() const { return budget_.Use(); }

private:
    // (Re)starts the wait for quiet; a big reply admitted meanwhile keeps
    // the memory, as its wait ends with something held.
    void TrimWhenQuiet() {
        if (stopping_) return;
        asio::post(trimStrand_, [this] {
            trimTimer_.expires_after(config_.QuietBeforeTrim);
            trimTimer_.async_wait([this](const asio::error_code& error) {
                if (error || budget_.Use().HeldBytes != 0) return;
                for (TServerObject* object : objects_) object->ReleaseMemory();
                ReturnFreeMemory();
            });
        });
    }

    void Accept() {
        acceptor_.async_accept(asio::make_strand(io_), [this](const asio::error_code& error,
                                                              asio::ip::tcp::socket socket) {
            if (error) {
                LogRpc("accepting a connection failed: " + error.message());
                retry_.expires_after(AcceptRetry);
                retry_.async_wait([this](const asio::error_code&) { Accept(); });
                return;
            }
            // The session starts on its own strand, where the caps may close it.
            const auto strand = socket.get_executor();
            auto session = std::make_shared<TRpcSession>(MakeByteStream(std::move(socket), tls_ ? &*tls_ : nullptr),
                                                         config_, checks_, objects_, budget_, pending_);
            session->Admit();
            asio::post(strand, [session] { session->Start(); });
            Accept();
        });
    }

    TRpcServerConfig config_;
    std::vector<TServerObject*> objects_;
    std::optional<asio::ssl::context> tls_;
    TPendingConnections pending_;
    bool stopping_ = false;
    TReplyBudget budget_;  // outlives the sessions, which io_ holds
    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_{io_};
    asio::steady_timer retry_{io_};
    asio::strand<asio::io_context::executor_type> trimStrand_{asio::make_strand(io_)};
    asio::steady_timer trimTimer_{trimStrand_};
    // After io_, so it goes first: its threads post replies to the sessions'
    // strands until they are joined.
    TLoginChecks checks_;
};

TRpcServer::TRpcServer(TRpcServerConfig config, TAuthenticator& auth, std::vector<TServerObject*> objects)
    : impl_(std::make_unique<TImpl>(std::move(config), auth, std::move(objects))) {}
TRpcServer::~TRpcServer() = default;
std::uint16_t TRpcServer::Port() const { return impl_->Port(); }
void TRpcServer::Run() { impl_->Run(); }
void TRpcServer::Stop() { impl_->Stop(); }
TReplyMemoryUse TRpcServer::ReplyMemoryUse() const { return impl_->ReplyMemoryUse(); }

}  // namespace server
