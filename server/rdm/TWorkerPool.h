#pragma once
// A fixed set of long-lived threads that take tasks only when one of them is
// free: a call that would rather do the work itself than wait for help asks
// with TryRun. Started once with the server, so the threads — and the
// allocator's per-thread heaps they bring — are as many as the pool's size
// however many calls come.
//
// The destructor waits for the tasks taken, then joins the threads.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace server {

class TWorkerPool {
public:
    using TTask = std::function<void()>;

    // threads: 0 for a pool that takes no task.
    explicit TWorkerPool(unsigned threads);
    ~TWorkerPool();
    TWorkerPool(const TWorkerPool&) = delete;
    TWorkerPool& operator=(const TWorkerPool&) = delete;

    // Hands task to a thread that has nothing to do, and returns true; or,
    // when every thread has a task, returns false and drops it. task must
    // not throw.
    bool TryRun(TTask task);
    unsigned Size() const { return static_cast<unsigned>(threads_.size()); }

private:
    void Work();

    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<TTask> tasks_;
    unsigned free_ = 0;  // threads without a task, taken or queued
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace server
