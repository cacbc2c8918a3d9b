#include "TClientChannel.h"

#include <asio.hpp>

#include <optional>

#include <poll.h>

#include "ConnectionMessages.h"
#include "ESocketError.h"
#include "TResponseReader.h"
#include "core/WaitPump.h"
#include "wire/EWireError.h"

namespace {

using Clock = std::chrono::steady_clock;
using asio::ip::tcp;

constexpr std::chrono::milliseconds PumpInterval{30};

std::string Milliseconds(std::chrono::milliseconds timeout) { return std::to_string(timeout.count()); }

}  // namespace

struct TClientChannel::TImpl {
    asio::io_context io;
    tcp::resolver resolver{io};
    tcp::socket socket{io};
    std::optional<TResponseReader> reader;
    Clock::time_point lastPump = Clock::now();

    // Runs the handlers until done is set; false when the deadline came first.
    bool Await(const bool& done, Clock::time_point deadline) {
        try {
            while (!done) {
                const auto now = Clock::now();
                if (now >= deadline) return false;
                if (io.stopped()) io.restart();
                io.run_one_for(std::min<Clock::duration>(deadline - now, PumpInterval));
                if (Clock::now() - lastPump >= PumpInterval) {
                    PumpWhileWaiting();
                    lastPump = Clock::now();
                }
            }
            return true;
        } catch (...) {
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
        while (!done) {
            if (io.stopped()) io.restart();
            io.run_one();
        }
    }

    void Shut() {
        asio::error_code ignored;
        socket.close(ignored);
        reader.reset();
    }
};

TClientChannel::TClientChannel() : impl_(std::make_unique<TImpl>()) {}
TClientChannel::~TClientChannel() = default;

bool TClientChannel::IsOpen() const { return impl_->socket.is_open(); }
bool TClientChannel::IsUsable() const {
    if (!IsOpen()) return false;
    pollfd watch{impl_->socket.native_handle(), POLLIN, 0};
    return ::poll(&watch, 1, 0) == 0;
}

void TClientChannel::Close() { impl_->Shut(); }

void TClientChannel::Connect(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout,
                             std::size_t maxReplyBytes) {
    Close();
    endpoint_ = host + ":" + std::to_string(port);
    const auto deadline = Clock::now() + timeout;
    bool done = false;
    asio::error_code result;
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
    impl_->reader.emplace(maxReplyBytes);
}

TRpcResponse TClientChannel::Exchange(const msgpack::sbuffer& request, std::string_view what,
                                      std::chrono::milliseconds timeout) {
    if (!IsOpen()) throw ESocketError(Message<TConnectionText::NotConnected>(endpoint_));
    const auto deadline = Clock::now() + timeout;
    auto fail = [&](const std::string& why) -> ESocketError {
        impl_->Shut();
        return ESocketError(why);
    };
    auto timedOut = [&](const bool& done) -> ESocketError {
        impl_->Abandon(done);
        return fail(Message<TConnectionText::NoAnswer>(endpoint_, what, Milliseconds(timeout)));
    };
    auto lost = [&](const asio::error_code& ec) -> ESocketError {
        const std::string why = ec == asio::error::eof ? std::string(TextOf(TConnectionText::ServerClosedIt))
                                                       : DescribeSystemError(ec, endpoint_).What;
        return fail(Message<TConnectionText::ConnectionLost>(endpoint_, what, why));
    };

    bool done = false;
    asio::error_code result;
    asio::async_write(impl_->socket, asio::buffer(request.data(), request.size()),
                      [&](asio::error_code ec, std::size_t) {
                          result = ec;
                          done = true;
                      });
    if (!impl_->Await(done, deadline)) throw timedOut(done);
    if (result) throw lost(result);

    for (;;) {
        try {
            if (auto response = impl_->reader->Next()) return std::move(*response);
        } catch (const EWireError& e) {
            throw fail(Message<TConnectionText::ReplyUnreadable>(endpoint_, what, e.Message()));
        }
        const std::span<char> room = impl_->reader->Buffer();
        done = false;
        std::size_t received = 0;
        impl_->socket.async_read_some(asio::buffer(room.data(), room.size()),
                                      [&](asio::error_code ec, std::size_t bytes) {
                                          result = ec;
                                          received = bytes;
                                          done = true;
                                      });
        if (!impl_->Await(done, deadline)) throw timedOut(done);
        if (result) throw lost(result);
        impl_->reader->Consumed(received);
    }
}
