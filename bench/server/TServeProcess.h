#pragma once
// `pendencias-server serve` on a given database and a loopback port of its
// choosing, for the benchmarks that need the real server process. A thread
// of this object reads the server's log as it comes, so that a long run of
// connections never fills the pipe and stalls the server on a log line.
// The destructor stops the server (SIGTERM, then SIGKILL after a bound).
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <thread>

#include "StartServing.h"
#include "TChildProcess.h"

namespace bench {

class TServeProcess {
public:
    // Throws std::runtime_error with the server's own words when it does
    // not come up listening. launch, transport: StartServing.h (plain TCP
    // unless a transport is given).
    explicit TServeProcess(const std::filesystem::path& database, const TServeLaunch& launch = {},
                           const TServeTransport& transport = {});
    ~TServeProcess();
    TServeProcess(const TServeProcess&) = delete;
    TServeProcess& operator=(const TServeProcess&) = delete;

    std::uint16_t Port() const { return port_; }
    pid_t Pid() const { return child_->Pid(); }

private:
    void DrainLog();

    std::unique_ptr<TChildProcess> child_;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread drainer_;  // the only user of child_ until it is joined
};

}  // namespace bench
