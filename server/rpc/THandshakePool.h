#pragma once
// The threads that do the CPU of TLS handshakes (the key exchange, the
// certificate's signature) away from the loops that serve open sessions,
// below them in priority as the password checks are: a flood of handshakes
// then takes these threads' time, and the sessions' loops keep their pace.
// A job must touch nothing a loop touches meanwhile (TOffloadedTlsStream.h
// says how a stream keeps to that). Each thread runs an io_context of its
// own, as the serving loops do (TEventLoops.h says why), and jobs take the
// threads in turn.
#include <asio.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace server {

class THandshakePool {
public:
    explicit THandshakePool(unsigned threads);  // at least one
    // Stops and joins the threads; the jobs not yet run are destroyed on the
    // caller's thread.
    ~THandshakePool();
    THandshakePool(const THandshakePool&) = delete;
    THandshakePool& operator=(const THandshakePool&) = delete;

    void Post(std::function<void()> job);  // thread-safe

private:
    struct TThread {
        asio::io_context Loop{1};
        asio::executor_work_guard<asio::io_context::executor_type> Work = asio::make_work_guard(Loop);
        std::jthread Runner;
    };
    std::vector<std::unique_ptr<TThread>> threads_;
    std::atomic<std::size_t> next_ = 0;
};

}  // namespace server
