#include "TWorkerPool.h"

namespace server {

TWorkerPool::TWorkerPool(unsigned threads) : free_(threads) {
    threads_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

TWorkerPool::~TWorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    posted_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

bool TWorkerPool::TryRun(TTask task) {
    {
        std::lock_guard lock(mutex_);
        if (free_ == 0 || stopping_) return false;
        --free_;
        tasks_.push_back(std::move(task));
    }
    posted_.notify_one();
    return true;
}

void TWorkerPool::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        posted_.wait(lock, [this] { return !tasks_.empty() || stopping_; });
        if (tasks_.empty()) return;  // stopping, and nothing is left to run
        {
            // Run and destroyed outside the lock, so a task may hand on another.
            TTask task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            task();
        }
        lock.lock();
        ++free_;
    }
}

}  // namespace server
