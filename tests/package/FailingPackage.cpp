// A package whose initialization fails.
#include "core/Exceptions.h"
#include "package/PackageExports.h"

namespace {
void FailingInitialization() { throw Exception("the settings are missing"); }
}  // namespace

PM_PACKAGE("FailingPackage", "1.0", {"FailingUnit", &FailingInitialization, nullptr});
