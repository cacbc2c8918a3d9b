#include "TRpcServer.h"

#include <asio.hpp>

#include <thread>

namespace server {

class TRpcServer::TImpl {
public:
    TImpl(TRpcServerConfig config, TAuthenticator& auth, std::vector<TServerObject*> objects)
        : config_(std::move(config)), auth_(auth), objects_(std::move(objects)), acceptor_(io_) {
        asio::error_code ec;
        const auto address = asio::ip::make_address(config_.Address, ec);
        if (ec) throw EServerError("cannot listen on " + config_.Address + ": " + ec.message());
        const asio::ip::tcp::endpoint endpoint(address, config_.Port);
        acceptor_.open(endpoint.protocol());
        acceptor_.set_option(asio::ip::tcp::acceptor::reuse_address(true));
        acceptor_.bind(endpoint, ec);
        if (ec)
            throw EServerError("cannot listen on " + config_.Address + ":" +
                               std::to_string(config_.Port) + ": " + ec.message());
        acceptor_.listen();
    }

    std::uint16_t Port() const { return acceptor_.local_endpoint().port(); }
    void Run() { io_.run(); }
    void Stop() { io_.stop(); }

private:
    TRpcServerConfig config_;
    TAuthenticator& auth_;
    std::vector<TServerObject*> objects_;
    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_;
    asio::executor_work_guard<asio::io_context::executor_type> work_{io_.get_executor()};
};

TRpcServer::TRpcServer(TRpcServerConfig config, TAuthenticator& auth, std::vector<TServerObject*> objects)
    : impl_(std::make_unique<TImpl>(std::move(config), auth, std::move(objects))) {}
TRpcServer::~TRpcServer() = default;
std::uint16_t TRpcServer::Port() const { return impl_->Port(); }
void TRpcServer::Run() { impl_->Run(); }
void TRpcServer::Stop() { impl_->Stop(); }

}  // namespace server
