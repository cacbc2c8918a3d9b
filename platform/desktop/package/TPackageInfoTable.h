#pragma once
// What a package tells about itself through its exported GetPackageInfoTable:
// its name, version and the units it contains, each with the work it does
// when the package is loaded and unloaded.
#include <cstddef>

struct TPackageUnit {
    const char* Name;
    void (*Initialization)();  // null when the unit has nothing to do
    void (*Finalization)();    // null when the unit has nothing to do
};

struct TPackageInfoTable {
    const char* Name;
    const char* Version;
    const TPackageUnit* Units;
    std::size_t UnitCount;
};
