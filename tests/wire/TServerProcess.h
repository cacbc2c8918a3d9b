#pragma once
// The real pendencias-server for end-to-end tests: a fresh database in a
// temporary folder (init, the demo data for operator demo, and operators
// leitor, who may open the screen, and nada, who may do nothing), then
// `serve` on a loopback port read from its "listening on" line. Every wait
// is bounded; the destructor ends the process and removes the folder.
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

inline constexpr const char* DemoPassword = "demo-senha";
inline constexpr const char* LeitorPassword = "leitor-senha";
inline constexpr const char* NadaPassword = "nada-senha";

class TServerProcess {
public:
    TServerProcess();
    ~TServerProcess();
    TServerProcess(const TServerProcess&) = delete;
    TServerProcess& operator=(const TServerProcess&) = delete;

    std::uint16_t Port() const { return port_; }
    // SIGTERM, and the exit status once it has ended (-1: it had to be killed).
    int Stop();
    void Kill();

private:
    void Run(const std::vector<std::string>& args, const std::string& input);

    std::string folder_;
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
};
