/*
 * Spreads work over single-threaded io_contexts: Next picks one for each newcomer, RunFrom gives
 * them threads, and Stop ends their runs before Shutdown destroys what is still queued.
 */
#include "TEventLoops.h"

namespace server {

class TEventLoops::TLoop : public asio::io_context {
public:
    TLoop() : asio::io_context(1) {}
    using asio::io_context::shutdown;

private:
    // Runs until stopped, whether or not anything is on it yet.
    asio::executor_work_guard<executor_type> keepRunning_{get_executor()};
};

TEventLoops::TEventLoops(unsigned count) {
    for (unsigned i = 0; i < std::max(1u, count); ++i) loops_.push_back(std::make_unique<TLoop>());
}

TEventLoops::~TEventLoops() = default;

asio::io_context& TEventLoops::First() { return *loops_.front(); }

// With three loops successive calls get 0, 1, 2, 0; relaxed order is enough, as the counter guards
// no other data.
asio::io_context& TEventLoops::Next() { return *loops_[next_.fetch_add(1, std::memory_order_relaxed) % loops_.size()]; }

std::vector<std::jthread> TEventLoops::RunFrom(std::size_t first) {
    std::vector<std::jthread> threads;
    // Loops before first get no thread here; running them is left to the caller.
    for (std::size_t i = first; i < loops_.size(); ++i) threads.emplace_back([loop = loops_[i].get()] { loop->run(); });
    return threads;
}

void TEventLoops::Stop() {
    for (const auto& loop : loops_) loop->stop();
}

void TEventLoops::Shutdown() {
    for (const auto& loop : loops_) loop->shutdown();
}

}  // namespace server
