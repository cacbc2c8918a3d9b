/*
 * Runs a table of three small units through InitializePackageUnits and FinalizePackageUnits and
 * reads the order of the steps from one shared list. The count handed in pairs the calls: the
 * first Initialize runs the units, and the Finalize that matches it finalizes them. List and
 * failure switch are globals, so they are reset before each test.
 */
#include "package/PackageExports.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<std::string> calls;
bool failSecond = false;

void FirstInit() { calls.push_back("init 1"); }
void FirstFini() { calls.push_back("fini 1"); }
void SecondInit() {
    if (failSecond) throw std::runtime_error("second unit failed");
    calls.push_back("init 2");
}
// Records itself before throwing, so the list shows that it ran and that "fini 1" still followed.
void SecondFini() {
    calls.push_back("fini 2");
    throw std::runtime_error("second unit's finalization failed");
}
void ThirdFini() { calls.push_back("fini 3"); }

// Third has no initialization, hence two "init" entries but three "fini" ones.
const TPackageUnit units[] = {
    {"First", &FirstInit, &FirstFini}, {"Second", &SecondInit, &SecondFini}, {"Third", nullptr, &ThirdFini}};
const TPackageInfoTable table{"Units", "1", units, 3};

class PackageUnits : public testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        failSecond = false;
    }
    int count = 0;
};

}  // namespace

TEST_F(PackageUnits, InitializeAndFinalizePairUpAndRunEachUnitOnce) {
    InitializePackageUnits(table, count);
    InitializePackageUnits(table, count);
    EXPECT_EQ(calls, (std::vector<std::string>{"init 1", "init 2"}));
    FinalizePackageUnits(table, count);
    EXPECT_EQ(calls.size(), 2u) << "one Initialize still stands";

    // Every finalization runs, newest first, and the first failure is raised.
    EXPECT_THROW(FinalizePackageUnits(table, count), std::runtime_error);
    EXPECT_EQ(calls, (std::vector<std::string>{"init 1", "init 2", "fini 3", "fini 2", "fini 1"}));
    FinalizePackageUnits(table, count);  // an unmatched Finalize does nothing
    EXPECT_EQ(calls.size(), 5u);
}

TEST_F(PackageUnits, AFailedInitializationFinalizesTheUnitsBeforeItAndMayBeRetried) {
    failSecond = true;
    try {
        InitializePackageUnits(table, count);
        FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "second unit failed");
    }
    // The failing unit is not finalized itself, and Third was never reached.
    EXPECT_EQ(calls, (std::vector<std::string>{"init 1", "fini 1"}));
    EXPECT_EQ(count, 0);

    failSecond = false;
    InitializePackageUnits(table, count);
    EXPECT_EQ(calls.back(), "init 2");
}
