#include "TRpcServer.h"

#include <asio.hpp>
#include <asio/ssl.hpp>

#include <atomic>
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

// One thread runs each loop, and a connection lives on one loop for its
// whole life, so what runs for a connection runs in order without a strand.
// Many threads sharing one io_context sleep on one condition variable that
// they all signal, and glibc 2.36's condition variables can hang so (glibc
// bug 25847): under a flood of logins every serving thread ended blocked in
// pthread_cond_signal, one waiting forever for the old group's waiters to
// leave, and the server stopped accepting. With one thread a loop never
// waits on its condition variable: an idle loop waits in epoll, and a post
// from another thread wakes it through the reactor's eventfd. The hint of 1
// says so to asio, which then also skips waking other threads.
class TLoop : public asio::io_context {
public:
    TLoop() : asio::io_context(1) {}
    // Destroys the handlers still queued, which hold sessions; done for
    // every loop before any goes, since a session that goes may post to a
    // session on another loop (TReplyBudget's admissions).
    using asio::io_context::shutdown;

private:
    // Runs until stopped, whether or not a connection is on it yet.
    asio::executor_work_guard<executor_type> keepRunning_{get_executor()};
};

unsigned LoopCount(const TRpcServerConfig& config) {
    return config.Threads ? config.Threads : std::max(1u, std::thread::hardware_concurrency());
}

std::vector<std::unique_ptr<TLoop>> MakeLoops(unsigned count) {
    std::vector<std::unique_ptr<TLoop>> loops;
    for (unsigned i = 0; i < count; ++i) loops.push_back(std::make_unique<TLoop>());
    return loops;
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
          loops_(MakeLoops(LoopCount(config_))),
          checks_(std::make_unique<TLoginChecks>(auth, config_.LoginChecks)) {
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

    // The sessions the loops still hold leave the budget as they go, after
    // the timer of the wait for quiet: no such wait is started then.
    ~TImpl() {
        stopping_ = true;
        checks_.reset();  // its threads post replies to the sessions' loops until they are joined
        for (const auto& loop : loops_) loop->shutdown();
    }

    std::uint16_t Port() const { return acceptor_.local_endpoint().port(); }

    void Run() {
        std::vector<std::jthread> helpers;
        for (std::size_t i = 1; i < loops_.size(); ++i) helpers.emplace_back([loop = loops_[i].get()] { loop->run(); });
        try {
            Main().run();
        } catch (...) {
            Stop();  // or the helpers, joined as they go, would run on
            throw;
        }
    }

    void Stop() {
        for (const auto& loop : loops_) loop->stop();
    }
    TReplyMemoryUse ReplyMemoryUse() const { return budget_.Use(); }

private:
    // The loop of the acceptor and of the server's own timers.
    TLoop& Main() { return *loops_.front(); }

    // The loops take the connections in turn.
    TLoop& NextLoop() {
        next_ = (next_ + 1) % loops_.size();
        return *loops_[next_];
    }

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

    void Accept() {
        acceptor_.async_accept(NextLoop(), [this](const asio::error_code& error, asio::ip::tcp::socket socket) {
            if (error) {
                LogRpc("accepting a connection failed: " + error.message());
                retry_.expires_after(AcceptRetry);
                retry_.async_wait([this](const asio::error_code&) { Accept(); });
                return;
            }
            // The session starts on its own loop, where the caps may close it.
            const auto loop = socket.get_executor();
            auto session = std::make_shared<TRpcSession>(MakeByteStream(std::move(socket), tls_ ? &*tls_ : nullptr),
                                                         config_, *checks_, objects_, budget_, pending_);
            session->Admit();
            asio::post(loop, [session] { session->Start(); });
            Accept();
        });
    }

    TRpcServerConfig config_;
    std::vector<TServerObject*> objects_;
    std::optional<asio::ssl::context> tls_;
    TPendingConnections pending_;
    std::atomic<bool> stopping_ = false;
    TReplyBudget budget_;  // outlives the sessions, which the loops hold
    std::vector<std::unique_ptr<TLoop>> loops_;
    std::size_t next_ = 0;  // the loop of the last connection accepted
    asio::ip::tcp::acceptor acceptor_{Main()};
    asio::steady_timer retry_{Main()};
    asio::steady_timer trimTimer_{Main()};
    std::unique_ptr<TLoginChecks> checks_;
};

TRpcServer::TRpcServer(TRpcServerConfig config, TAuthenticator& auth, std::vector<TServerObject*> objects)
    : impl_(std::make_unique<TImpl>(std::move(config), auth, std::move(objects))) {}
TRpcServer::~TRpcServer() = default;
std::uint16_t TRpcServer::Port() const { return impl_->Port(); }
void TRpcServer::Run() { impl_->Run(); }
void TRpcServer::Stop() { impl_->Stop(); }
TReplyMemoryUse TRpcServer::ReplyMemoryUse() const { return impl_->ReplyMemoryUse(); }

}  // namespace server
