#include <gtest/gtest.h>

#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

#include "TBatchPipeline.h"

namespace {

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
        TBatchPipeline<TNumbers> pipeline(RowsPerBatch, Into(consumed));
        for (int row : UpTo(count)) pipeline.Add(row);
        pipeline.Finish();
        EXPECT_EQ(consumed.rows, UpTo(count));
        const bool onCaller = !consumed.threads.empty() && consumed.threads.front() == std::this_thread::get_id();
        EXPECT_EQ(onCaller, count > 0 && count < static_cast<int>(RowsPerBatch));
    }
}

TEST(TBatchPipeline, AFailureOfTheConsumerReachesTheCaller) {
    TBatchPipeline<TNumbers> pipeline(RowsPerBatch, [](const TNumbers& batch) {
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
    std::latch firstBatchTaken(1), callerFailed(1);
    {
        TBatchPipeline<TNumbers> pipeline(RowsPerBatch, [&](const TNumbers& batch) {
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
