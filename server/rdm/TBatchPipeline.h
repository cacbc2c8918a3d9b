#pragma once
// Overlaps producing rows with consuming them: the caller adds rows, which
// gather in batches, and a thread of a worker pool consumes each full batch
// while the caller goes on with the next. The pool's task starts with the
// first full batch, so a list shorter than one batch is consumed on the
// caller's thread by Finish, and takes no pool thread at all.
//
// While every thread of the pool is busy with other pipelines, this one's
// batches queue (the caller waits beyond MaxQueued) until a thread frees.
// That wait ends: a running consumer waits only for its own caller, and no
// caller runs on a pool thread (Add and Finish must not be called from one).
//
// The consumer's task shares the pipeline's state rather than pointing at
// the pipeline, and the pipeline is not destroyed before that task has
// stopped calling consume.
//
// TBatch holds copies of its rows (the caller's may not outlive the Add):
// Add(row), Size(), Clear().
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "TWorkerPool.h"

template <class TBatch>
class TBatchPipeline {
public:
    using TConsume = std::function<void(const TBatch&)>;

    // consume runs on one thread at a time, batch by batch in order.
    TBatchPipeline(server::TWorkerPool& pool, std::size_t rowsPerBatch, TConsume consume)
        : pool_(pool), rowsPerBatch_(rowsPerBatch), shared_(std::make_shared<TShared>(std::move(consume))) {}

    // Without Finish (the caller failed), the batches not yet consumed are
    // dropped.
    ~TBatchPipeline() {
        if (started_) Stop(&TShared::abandoned);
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
        if (!started_) {
            if (current_.Size() > 0) shared_->consume(current_);
            return;
        }
        if (current_.Size() > 0) HandOver();
        Stop(&TShared::finished);
        if (shared_->failure) std::rethrow_exception(shared_->failure);
    }

private:
    // Batches queued at most: the caller waits for the consumer beyond it.
    static constexpr std::size_t MaxQueued = 4;

    struct TShared {
        explicit TShared(TConsume c) : consume(std::move(c)) {}
        const TConsume consume;
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<TBatch> queued;
        std::vector<TBatch> spares;
        std::exception_ptr failure;
        bool finished = false;   // no batch comes after those queued
        bool abandoned = false;  // the queued batches are not wanted
        bool stopped = false;    // the consumer's task calls consume no more
    };

    // Waits until the consumer's task has stopped, however long the pool
    // takes to start it.
    void Stop(bool TShared::*reason) {
        std::unique_lock lock(shared_->mutex);
        shared_.get()->*reason = true;
        shared_->changed.notify_all();
        shared_->changed.wait(lock, [this] { return shared_->stopped; });
    }

    void HandOver() {
        if (!started_) {
            started_ = true;
            pool_.Post([shared = shared_] { Consume(*shared); });
        }
        TShared& s = *shared_;
        std::unique_lock lock(s.mutex);
        s.changed.wait(lock, [&s] { return s.queued.size() < MaxQueued || s.failure; });
        if (s.failure) std::rethrow_exception(s.failure);
        s.queued.push_back(std::move(current_));
        current_ = TakeSpare(s);
        lock.unlock();
        s.changed.notify_all();
    }

    // Under the lock: a consumed batch, its buffers kept, or a new one.
    static TBatch TakeSpare(TShared& s) {
        if (s.spares.empty()) return TBatch{};
        TBatch batch = std::move(s.spares.back());
        s.spares.pop_back();
        return batch;
    }

    static void Consume(TShared& s) {
        std::unique_lock lock(s.mutex);
        for (;;) {
            s.changed.wait(lock, [&s] { return !s.queued.empty() || s.finished || s.abandoned; });
            if (s.queued.empty() || s.abandoned) break;
            TBatch batch = std::move(s.queued.front());
            s.queued.pop_front();
            lock.unlock();
            s.changed.notify_all();
            try {
                s.consume(batch);
            } catch (...) {
                lock.lock();
                s.failure = std::current_exception();
                break;
            }
            batch.Clear();
            lock.lock();
            s.spares.push_back(std::move(batch));
        }
        s.stopped = true;
        s.changed.notify_all();
    }

    server::TWorkerPool& pool_;
    const std::size_t rowsPerBatch_;
    const std::shared_ptr<TShared> shared_;
    TBatch current_;
    bool started_ = false;  // the consumer's task is posted
};
