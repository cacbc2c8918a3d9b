/*
 * Runs posted jobs on low-priority threads, each with an io_context that a work guard keeps
 * running while idle. Jobs go round the threads by a shared counter, and destruction stops all
 * loops before joining any.
 */
#include "THandshakePool.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace server {
namespace {

// As the password checks' threads (Linux sets nice per thread).
constexpr int HandshakeNice = 10;

}  // namespace

THandshakePool::THandshakePool(unsigned threads) {
    for (unsigned i = 0; i < std::max(1u, threads); ++i) {
        auto thread = std::make_unique<TThread>();
        thread->Runner = std::jthread([&loop = thread->Loop] {
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), HandshakeNice);
            loop.run();
        });
        threads_.push_back(std::move(thread));
    }
}

THandshakePool::~THandshakePool() {
    for (auto& thread : threads_) {
        thread->Work.reset();
        thread->Loop.stop();
    }
    // Every thread has left its loop before clear destroys the loops.
    for (auto& thread : threads_) thread->Runner.join();
    threads_.clear();  // destroys the jobs left queued
}

void THandshakePool::Post(std::function<void()> job) {
    asio::post(threads_[next_++ % threads_.size()]->Loop, std::move(job));
}

}  // namespace server
