/*
 * Builds serve's command line, runs it as a child process and learns the port from the line it
 * prints. Port 0 lets the system pick a free port, so servers started side by side do not collide.
 * The process goes back to the caller together with its port and ends when its owner lets it go.
 */
#include "StartServing.h"

#include <stdexcept>
#include <vector>

TServing StartServing(const std::string& program, const std::filesystem::path& database,
                      std::chrono::milliseconds limit, const TServeTransport& transport,
                      const TServeLaunch& launch) {
    // An empty configuration of its own: a server.ini installed on the
    // machine must not change what the test serves.
    std::vector<std::string> args{"serve", "--config", "/dev/null", "--db", database.string(), "--port", "0"};
    args.insert(args.end(), launch.Options.begin(), launch.Options.end());
    if (transport.Certificate.empty())
        args.push_back("--plain-tcp");
    else
        args.insert(args.end(),
                    {"--certificate", transport.Certificate.string(), "--private-key", transport.PrivateKey.string()});
    const TCommandLine command = Launched(launch.Launcher, program, args);
    auto process = std::make_unique<TChildProcess>(command.Program, command.Args);
    const auto line = process->WaitForLine("listening on 127.0.0.1:", limit);
    if (!line)
        throw std::runtime_error("pendencias-server serve --db " + database.string() +
                                 " did not start listening: " + process->Err());
    const auto port = static_cast<std::uint16_t>(std::stoi(line->substr(line->rfind(':') + 1)));
    return {std::move(process), port};
}
