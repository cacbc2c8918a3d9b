#pragma once
// `pendencias-server serve` started on a database at a loopback port of its
// choosing, for the tests and benchmarks that need the real server process.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TChildProcess.h"

// How serve takes connections: TLS with these files, or, when they are
// empty, plain TCP (--plain-tcp, the loopback tests' choice).
struct TServeTransport {
    std::filesystem::path Certificate, PrivateKey;
};

// How else the process runs: under a launcher (a command that runs the
// program and arguments that follow it, such as taskset -c 0-2) and with
// more of serve's options.
struct TServeLaunch {
    std::vector<std::string> Launcher;
    std::vector<std::string> Options;
};

struct TServing {
    std::unique_ptr<TChildProcess> Process;
    std::uint16_t Port = 0;  // read from its "listening on" line
};

// Waits for the server's "listening on" line; throws std::runtime_error with
// the server's own words when it does not come up within limit (the process
// is ended then).
TServing StartServing(const std::string& program, const std::filesystem::path& database,
                      std::chrono::milliseconds limit, const TServeTransport& transport = {},
                      const TServeLaunch& launch = {});
