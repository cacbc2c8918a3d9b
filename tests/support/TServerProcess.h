#pragma once
// The real pendencias-server for end-to-end tests: `serve` on a loopback
// port read from its "listening on" line, over plain TCP unless a transport
// with TLS files is given, on a demo store of its own in a temporary folder
// (DemoStore.h) or on a store given, which several servers may serve at
// once. Every wait is bounded; the destructor ends the process and removes
// the folder.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "DemoStore.h"
#include "StartServing.h"
#include "TChildProcess.h"
#include "TTempDir.h"

class TServerProcess {
public:
    // program: the pendencias-server binary. Throws std::runtime_error
    // saying which step failed, with the server's own words, when the
    // server does not come up.
    explicit TServerProcess(const std::string& program, const TServeTransport& transport = {});
    // Serves store, given as serve's --db takes it.
    TServerProcess(const std::string& program, const std::filesystem::path& store, const TServeTransport& transport,
                   const TServeLaunch& launch = {});
    TServerProcess(const TServerProcess&) = delete;
    TServerProcess& operator=(const TServerProcess&) = delete;

    std::uint16_t Port() const { return port_; }
    // The temporary folder, for files a test puts beside the database.
    const std::filesystem::path& Dir() const { return dir_.Path(); }
    // SIGTERM, and the exit status once it has ended (-1: it had to be killed).
    int Stop();
    void Kill();
    // What the server logged (its standard error): all of it once Stop or
    // Kill has returned.
    const std::string& Log() const { return serve_->Err(); }

private:
    void Serve(const std::string& program, const std::filesystem::path& store, const TServeTransport& transport,
               const TServeLaunch& launch);

    TTempDir dir_{"pm-server-"};
    std::unique_ptr<TChildProcess> serve_;  // after dir_: the server ends before its folder goes
    std::uint16_t port_ = 0;
};
