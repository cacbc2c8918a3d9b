/*
 * Runs a package's unit initializations in table order and the finalizations in reverse, skipping
 * null entries, with initCount deciding which calls do the work.
 */
#include "package/PackageExports.h"

#include <exception>

namespace {

void FinalizeUnits(const TPackageInfoTable& table, std::size_t count, std::exception_ptr& firstError) {
    for (std::size_t i = count; i-- > 0;) {
        if (!table.Units[i].Finalization) continue;
        try {
            table.Units[i].Finalization();
        } catch (...) {
            if (!firstError) firstError = std::current_exception();
        }
    }
}

}  // namespace

void InitializePackageUnits(const TPackageInfoTable& table, int& initCount) {
    if (initCount++ > 0) return;
    // If unit 2 throws, done is still 2, so units 1 and 0 are finalized and unit 2 is not.
    std::size_t done = 0;
    try {
        for (; done < table.UnitCount; ++done)
            if (table.Units[done].Initialization) table.Units[done].Initialization();
    } catch (...) {
        // Lets a later Initialize start afresh and makes a Finalize do nothing.
        initCount = 0;
        std::exception_ptr ignored;  // the initialization's error is the one to report
        FinalizeUnits(table, done, ignored);
        throw;
    }
}

void FinalizePackageUnits(const TPackageInfoTable& table, int& initCount) {
    // At zero it returns before the decrement, so surplus calls cannot push the count below zero.
    if (initCount == 0 || --initCount > 0) return;
    std::exception_ptr firstError;
    FinalizeUnits(table, table.UnitCount, firstError);
    if (firstError) std::rethrow_exception(firstError);
}
