#pragma once
// The front end's event loops: each an io_context that one thread runs, taken
// in turn.
//
// Why not one io_context for all threads: threads sharing one io_context
// sleep on one condition variable that they all signal, and glibc 2.36's
// condition variables can hang so (glibc bug 25847): under a flood of logins
// every serving thread ended blocked in pthread_cond_signal, one waiting
// forever for the old group's waiters to leave, and the server stopped
// accepting. With one thread a loop never waits on its condition variable:
// an idle loop waits in epoll, and a post from another thread wakes it
// through the reactor's eventfd. The hint of 1 says so to asio, which then
// also skips waking other threads. What is posted to one loop runs in order,
// without a strand.
#include <asio.hpp>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace server {

class TEventLoops {
public:
    explicit TEventLoops(unsigned count);
    ~TEventLoops();

    asio::io_context& First();
    // The loops in turn; safe from any thread.
    asio::io_context& Next();

    // Runs each loop from first on, on a thread of its own, until Stop; the
    // threads are joined as the result goes.
    std::vector<std::jthread> RunFrom(std::size_t first);
    void Stop();
    // Destroys the handlers still queued, which may hold sessions; done for
    // every loop of the server before any goes, since a session that goes may
    // post to a session on another loop (TReplyBudget's admissions).
    void Shutdown();

private:
    class TLoop;
    std::vector<std::unique_ptr<TLoop>> loops_;
    std::atomic<std::size_t> next_ = 0;
};

}  // namespace server
