#pragma once
// The real pendencias-server for end-to-end tests: a fresh database in a
// temporary folder (init, the demo data for operator demo, and operators
// leitor, who may open the screen, and nada, who may do nothing), then
// `serve` on a loopback port read from its "listening on" line, over plain
// TCP unless a transport with TLS files is given. Every wait
// is bounded; the destructor ends the process and removes the folder.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "StartServing.h"
#include "TChildProcess.h"
#include "TTempDir.h"

inline constexpr const char* DemoLogin = "demo";
inline constexpr const char* DemoPassword = "demo-senha";
inline constexpr const char* LeitorPassword = "leitor-senha";
inline constexpr const char* NadaPassword = "nada-senha";

class TServerProcess {
public:
    // program: the pendencias-server binary. Throws std::runtime_error
    // saying which step failed, with the server's own words, when the
    // server does not come up.
    explicit TServerProcess(const std::string& program, const TServeTransport& transport = {});
    TServerProcess(const TServerProcess&) = delete;
    TServerProcess& operator=(const TServerProcess&) = delete;

    std::uint16_t Port() const { return port_; }
    // The temporary folder, for files a test puts beside the database.
    const std::filesystem::path& Dir() const { return dir_.Path(); }
    // SIGTERM, and the exit status once it has ended (-1: it had to be killed).
    int Stop();
    void Kill();

private:
    // Runs an admin command of the server to its end; throws when it fails.
    void Run(const std::vector<std::string>& args, const std::string& input = {});

    std::string program_;
    TTempDir dir_{"pm-server-"};
    std::unique_ptr<TChildProcess> serve_;  // after dir_: the server ends before its folder goes
    std::uint16_t port_ = 0;
};
