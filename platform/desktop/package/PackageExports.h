#pragma once
// Included by a package (built with pm_add_package) to declare its entry
// points. In one source file of the package:
//
//     PM_PACKAGE("Pkg_Name", "1.0",
//                {"Unit_A", &UnitAInitialization, &UnitAFinalization},
//                {"Unit_B", nullptr, &UnitBFinalization});
//
// exports, with C linkage and plain names:
//   GetPackageInfoTable  the table above;
//   Initialize           runs the units' initializations in order;
//   Finalize             runs their finalizations in reverse order.
// Initialize and Finalize pair up like a count: only the first Initialize
// and the matching last Finalize do the work, however often they are called.
// Further routines of the package are exported with PM_PACKAGE_EXPORT.
#include "package/TPackageInfoTable.h"

#define PM_PACKAGE_EXPORT extern "C" __attribute__((visibility("default")))

// The work behind Initialize and Finalize; initCount lives in the package, so
// it starts at zero at every load. When an initialization fails, the units
// initialized before it are finalized, newest first, and the error goes on.
void InitializePackageUnits(const TPackageInfoTable& table, int& initCount);
// Runs every finalization even when one fails; then raises the first error.
void FinalizePackageUnits(const TPackageInfoTable& table, int& initCount);

#define PM_PACKAGE(name, version, ...)                                                                 \
    namespace {                                                                                        \
    const TPackageUnit pmPackageUnits[] = {__VA_ARGS__};                                               \
    const TPackageInfoTable pmPackageInfo{name, version, pmPackageUnits,                               \
                                          sizeof pmPackageUnits / sizeof pmPackageUnits[0]};           \
    int pmPackageInitCount = 0;                                                                        \
    }                                                                                                  \
    PM_PACKAGE_EXPORT const TPackageInfoTable* GetPackageInfoTable() { return &pmPackageInfo; }        \
    PM_PACKAGE_EXPORT void Initialize() { InitializePackageUnits(pmPackageInfo, pmPackageInitCount); } \
    PM_PACKAGE_EXPORT void Finalize() { FinalizePackageUnits(pmPackageInfo, pmPackageInitCount); }
