#pragma once
// The host's command line. Values given here take the place of those of the
// settings file. There is no password option: a password on a command line
// is visible to every user of the machine.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "THostSettings.h"

namespace host {

struct THostOptions {
    THostSettings Settings;
    // The settings' servers, each with its port, in the order named.
    std::vector<TServerAddress> Servers;
    std::filesystem::path ConfigFile;
    bool ConfigFileGiven = false;
    // Read the operator's password from standard input instead of asking.
    bool PasswordFromStdin = false;
    // Enter the module right after login, as a client does on start.
    bool OpenOnStart = false;
    // Render the module's screen into this PNG once it is up, then close it.
    std::optional<std::filesystem::path> RenderPng;
    // The module package; empty: the one beside the executable.
    std::filesystem::path Package;
};

// The outcome of reading the command line: options to run with, or an exit
// code (help shown, or an error already printed to standard error).
struct THostCommandLine {
    std::optional<THostOptions> Options;
    int ExitCode = 0;
};

// Reads argv, then the settings file (--config, or the default one when it
// exists), then applies the command line's values over the file's.
THostCommandLine ParseHostCommandLine(int argc, const char* const* argv);

}  // namespace host
