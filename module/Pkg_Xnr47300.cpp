// The package Pkg_Xnr47300: its one unit, Cli_Xnr47300, whose finalization
// has nothing to do (the screen goes with the application, the flags stay).
#include "Cli_Xnr47300.h"
#include "package/PackageExports.h"

PM_PACKAGE("Pkg_Xnr47300", "1.0", {"Cli_Xnr47300", &Cli_Xnr47300_Initialization, nullptr});
