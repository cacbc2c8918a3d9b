#pragma once
// Overlaps producing rows with consuming them: the caller adds rows, which
// gather in batches, and a thread of the pipeline's own consumes each full
// batch while the caller goes on with the next. That thread starts with the
// first full batch, so a list shorter than one batch is consumed on the
// caller's thread by Finish, and costs no thread at all.
//
// TBatch holds copies of its rows (the caller's may not outlive the Add):
// Add(row), Size(), Clear().
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

template <class TBatch>
class TBatchPipeline {
public:
    using TConsume = std::function<void(const TBatch&)>;

    // consume runs on one thread at a time, batch by batch in order.
    TBatchPipeline(std::size_t rowsPerBatch, TConsume consume)
        : rowsPerBatch_(rowsPerBatch), consume_(std::move(consume)) {}

    // Without Finish (the caller failed), the batches not yet consumed are
    // dropped.
    ~TBatchPipeline() {
        if (consumer_.joinable()) Stop(abandoned_);
    }
    TBatchPipeline(const TBatchPipeline&) = delete;
    TBatchPipeline& operator=(const TBatchPipeline&) = delete;

    // Rethrows, on the caller's thread, a failure of consume.
    template <class TRow>
    void Add(const TRow& row) {
        current_.Add(row);
        if (current_.Size() >= rowsPerBatch_) [[unlikely]]
            HandOver();
    }

    // Consumes the rows still pending and returns once all are consumed;
    // rethrows a failure of consume.
    void Finish() {
        if (!consumer_.joinable()) {
            if (current_.Size() > 0) consume_(current_);
            return;
        }
        if (current_.Size() > 0) HandOver();
        Stop(finished_);
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    // Batches queued at most: the caller waits for the consumer beyond it.
    static constexpr std::size_t MaxQueued = 4;

    void Stop(bool& reason) {
        {
            std::lock_guard lock(mutex_);
            reason = true;
        }
        changed_.notify_all();
        consumer_.join();
    }

    void HandOver() {
        if (!consumer_.joinable()) consumer_ = std::thread([this] { Consume(); });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return queued_.size() < MaxQueued || failure_; });
        if (failure_) std::rethrow_exception(failure_);
        queued_.push_back(std::move(current_));
        current_ = TakeSpare();
        lock.unlock();
        changed_.notify_all();
    }

    // Under the lock: a consumed batch, its buffers kept, or a new one.
    TBatch TakeSpare() {
        if (spares_.empty()) return TBatch{};
        TBatch batch = std::move(spares_.back());
        spares_.pop_back();
        return batch;
    }

    void Consume() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return !queued_.empty() || finished_ || abandoned_; });
            if (queued_.empty() || abandoned_) return;
            TBatch batch = std::move(queued_.front());
            queued_.pop_front();
            lock.unlock();
            changed_.notify_all();
            try {
                consume_(batch);
            } catch (...) {
                lock.lock();
                failure_ = std::current_exception();
                changed_.notify_all();
                return;
            }
            batch.Clear();
            lock.lock();
            spares_.push_back(std::move(batch));
        }
    }

    const std::size_t rowsPerBatch_;
    const TConsume consume_;
    TBatch current_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<TBatch> queued_;
    std::vector<TBatch> spares_;
    std::exception_ptr failure_;
    bool finished_ = false;   // no batch comes after those queued
    bool abandoned_ = false;  // the queued batches are not wanted
    std::thread consumer_;
};
