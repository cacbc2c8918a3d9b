#pragma once
// A fixed set of long-lived threads that run the tasks posted to them, one
// task per thread at a time, in the order posted. Started once with the
// server, so the threads — and the allocator's per-thread heaps they bring —
// are as many as the pool's size however many calls come; a thread per call
// would make a new heap of several MB for every big packet built.
//
// The destructor runs the tasks still queued, then joins the threads.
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

    // threads: at least 1 (0 is taken as 1).
    explicit TWorkerPool(unsigned threads);
    ~TWorkerPool();
    TWorkerPool(const TWorkerPool&) = delete;
    TWorkerPool& operator=(const TWorkerPool&) = delete;

    // task must not throw; it runs on one of the pool's threads.
    void Post(TTask task);
    unsigned Size() const { return static_cast<unsigned>(threads_.size()); }

private:
    void Work();

    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<TTask> tasks_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace server
