#pragma once
// Loading and unloading of packages: shared libraries built with
// pm_add_package that export GetPackageInfoTable, Initialize and Finalize
// (package/PackageExports.h). Called on the user-interface thread.
#include <string>

#include "package/TPackageInfoTable.h"

// A loaded package, as LoadPackage gives it and UnloadPackage takes it back.
struct TPackageHandle {
    void* Library = nullptr;
    bool operator==(const TPackageHandle&) const = default;
};

// Loads the package at path (a file name without a slash is looked for on the
// library search path) and runs its Initialize. Loading a package that is
// already loaded counts one more load and runs nothing. Raises Exception when
// the file cannot be loaded (with the loader's reason), is not a package, or
// its initialization fails (the package is unloaded again).
TPackageHandle LoadPackage(const std::string& path);

// Undoes one LoadPackage. The last one runs the package's Finalize, destroys
// every component that the Application owns, directly or through components
// of other libraries, whose class the package declares, and unloads the
// library, so a later load starts from zeroed storage. Raises Exception when
// the handle is not of a loaded package, when the library stays loaded after
// all (it holds symbols that pin it, see pm_add_package), or when Finalize
// failed (the unload is complete nonetheless).
void UnloadPackage(TPackageHandle handle);

// The table of a loaded package; raises Exception for any other handle.
const TPackageInfoTable& PackageInfo(TPackageHandle handle);
