// An import of 100,000 notes on closing day: the conclusions made every
// 0.25 s meanwhile are all answered, none failing nor waiting out the busy
// timeout. How long the slowest one waited is printed (import_bench
// measures it); a timed assertion would fail on a loaded machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

#include "ServerFixture.h"
#include "store/EStoreError.h"

using namespace server;
using namespace servertest;

// Runs one large import on a second thread while the test's own thread concludes one IE after
// another, and checks that both sides finish whole. The import and the conclusions touch different
// companies, so they compete for the store but not for the same notes. The importer clears a flag
// when done, which ends the loop of conclusions; its outcome is read only after the join.
class ImportDuringClosingTest : public StoreTest {};

INSTANTIATE_TEST_SUITE_P(Engines, ImportDuringClosingTest, kEngines, EngineName);

TEST_P(ImportDuringClosingTest, ConclusionsEveryQuarterSecondAreAllAnsweredDuringALargeImport) {
    // 200 pairs at four a second last about 50 s, and a longer import simply runs on alone.
    constexpr int kPairs = 200, kImported = 100'000;
    AddOperator("ana", true, true);
    for (int pair = 0; pair < kPairs; ++pair) {
        AddPair("01", std::to_string(100 + pair), Date(2026, 1, 10));
        Import({Note("01", std::to_string(100 + pair), pair)});
    }
    AddPair("02", "900", Date(2026, 1, 10));
    std::vector<TReceivedNote> file;
    // Keys from 1000 up stay clear of the pairs' 0 to 199.
    for (int n = 0; n < kImported; ++n) file.push_back(Note("02", "900", 1000 + n));

    std::atomic<bool> importing = true;
    TNoteImportOutcome imported;
    std::thread importer([&] {
        imported = store->ImportNotes(file);
        importing = false;
    });
    int concluded = 0;
    std::vector<std::string> failures;
    auto slowest = std::chrono::milliseconds::zero();
    for (int pair = 0; importing && pair < kPairs; ++pair) {
        const auto start = std::chrono::steady_clock::now();
        try {
            const auto result =
                store->Conclude({"01", std::to_string(100 + pair), Date(2026, 1, 10), "ana"}, At(2026, 1, 10, 9, 0));
            if (result.Outcome == TConclusionOutcome::Recorded) ++concluded;
        } catch (const EStoreError& e) {
            failures.push_back(e.what());
        }
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        slowest = std::max(slowest, took);
        // Sleeps only what is left of the quarter second: after 80 ms it waits 170, after 400 ms
        // not at all.
        std::this_thread::sleep_for(std::chrono::milliseconds(250) - std::min(took, std::chrono::milliseconds(250)));
    }
    importer.join();
    std::cout << concluded << " conclusions during the import, the slowest answered in " << slowest.count() << " ms\n";
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(failures.empty()) << failures.size() << " failed, the first: " << failures.front();
    EXPECT_GE(concluded, 1);
    EXPECT_EQ(imported.New, static_cast<std::size_t>(kImported));
    EXPECT_TRUE(imported.Problems.empty());
    EXPECT_EQ(Awaiting("02", "900"), static_cast<std::size_t>(kImported));
}
