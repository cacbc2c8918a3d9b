#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <latch>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "rdm/TBatchPipeline.h"

namespace {

using server::TWorkerPool;

struct TNumbers {
    std::vector<int> rows;
    void Add(int row) { rows.push_back(row); }
    std::size_t Size() const { return rows.size(); }
    void Clear() { rows.clear(); }
};

constexpr std::size_t RowsPerBatch = 4;

struct TConsumed {
    std::vector<int> rows;
    std::vector<std::thread::id> threads;
};

// The batches are consumed one at a time, so the consumer needs no lock.
TBatchPipeline<TNumbers>::TConsume Into(TConsumed& consumed) {
    return [&consumed](const TNumbers& batch) {
        consumed.rows.insert(consumed.rows.end(), batch.rows.begin(), batch.rows.end());
        consumed.threads.push_back(std::this_thread::get_id());
    };
}

// The threads of this process, as the kernel numbers them (numbers of
// threads that have ended are not reused at once, unlike std::thread ids).
std::set<pid_t> ThreadsOfThisProcess() {
    std::set<pid_t> threads;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        threads.insert(static_cast<pid_t>(std::stol(entry.path().filename().string())));
    return threads;
}

std::vector<int> UpTo(int count) {
    std::vector<int> rows(count);
    for (int i = 0; i < count; ++i) rows[i] = i;
    return rows;
}

}  // namespace

TEST(TBatchPipeline, ConsumesEveryRowInOrderAndAShortListOnTheCallersThread) {
    for (int count : {0, 1, 3, 4, 5, 8, 9, 203}) {
        SCOPED_TRACE(count);
        TConsumed consumed;
        TWorkerPool pool(2);
        TBatchPipeline<TNumbers> pipeline(pool, RowsPerBatch, Into(consumed));
        for (int row : UpTo(count)) pipeline.Add(row);
        pipeline.Finish();
        EXPECT_EQ(consumed.rows, UpTo(count));
        const bool onCaller = !consumed.threads.empty() && consumed.threads.front() == std::this_thread::get_id();
        EXPECT_EQ(onCaller, count > 0 && count < static_cast<int>(RowsPerBatch));
    }
}

TEST(TBatchPipeline, AFailureOfTheConsumerReachesTheCaller) {
    TWorkerPool pool(2);
    TBatchPipeline<TNumbers> pipeline(pool, RowsPerBatch, [](const TNumbers& batch) {
        if (batch.rows.front() >= 8) throw std::runtime_error("row 8 refused");
    });
    try {
        // Far more than the queue holds: the caller must not wait forever
        // for a consumer that has stopped.
        for (int row : UpTo(1000)) pipeline.Add(row);
        pipeline.Finish();
        FAIL() << "the consumer's failure was lost";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "row 8 refused");
    }
}

TEST(TBatchPipeline, ACallerThatFailsDropsWhatIsNotConsumedYet) {
    TConsumed consumed;
    TWorkerPool pool(2);
    std::latch firstBatchTaken(1), callerFailed(1);
    {
        TBatchPipeline<TNumbers> pipeline(pool, RowsPerBatch, [&](const TNumbers& batch) {
            if (consumed.rows.empty()) {
                firstBatchTaken.count_down();
                callerFailed.wait();
            }
            Into(consumed)(batch);
        });
        for (int row : UpTo(3 * RowsPerBatch)) pipeline.Add(row);
        firstBatchTaken.wait();
        callerFailed.count_down();
    }  // no Finish: the caller's work failed
    ASSERT_GE(consumed.rows.size(), RowsPerBatch);
    EXPECT_EQ(consumed.rows, UpTo(static_cast<int>(consumed.rows.size()))) << "not a prefix of the rows";
}

// More callers at once than the pool has threads, each running pipeline
// after pipeline: every batch is consumed, in order, on a thread that the
// pool started beforehand, so no call adds a thread (nor a heap of its own).
TEST(TBatchPipeline, RunsEveryConsumerOnThePoolsOwnThreads) {
    constexpr int Callers = 6, PipelinesEach = 5, Rows = 203;
    TWorkerPool pool(2);
    const std::set<pid_t> before = ThreadsOfThisProcess();
    std::mutex mutex;
    std::set<pid_t> consumers;
    std::vector<std::vector<int>> consumed(Callers * PipelinesEach);
    std::vector<std::thread> callers;
    for (int caller = 0; caller < Callers; ++caller)
        callers.emplace_back([&, caller] {
            for (int p = 0; p < PipelinesEach; ++p) {
                std::vector<int>& rows = consumed[caller * PipelinesEach + p];
                TBatchPipeline<TNumbers> pipeline(pool, RowsPerBatch, [&](const TNumbers& batch) {
                    rows.insert(rows.end(), batch.rows.begin(), batch.rows.end());
                    std::lock_guard lock(mutex);
                    consumers.insert(gettid());
                });
                for (int row : UpTo(Rows)) pipeline.Add(row);
                pipeline.Finish();
            }
        });
    for (std::thread& caller : callers) caller.join();
    for (const std::vector<int>& rows : consumed) EXPECT_EQ(rows, UpTo(Rows));
    EXPECT_LE(consumers.size(), pool.Size());
    for (pid_t consumer : consumers) EXPECT_TRUE(before.contains(consumer)) << "thread " << consumer << " is new";
}
