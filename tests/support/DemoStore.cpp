/*
 * Builds a store by running the server program itself. SeedDemoStore goes through its steps in
 * order, each a child process that RunServerCommand runs to its end; the first failure throws, so
 * no later step runs on a half-made store.
 */
#include "DemoStore.h"

#include <stdexcept>

#include "ServerArguments.h"
#include "TChildProcess.h"

using namespace std::chrono_literals;

void SeedDemoStore(const std::string& program, const std::filesystem::path& database) {
    const std::string db = database.string();
    // Few hash iterations: the tests log in often, and the strength of the
    // hash is not what they are about.
    RunServerCommand(program, {"init", "--db", db, "--password-iterations", "1000"});
    // The password goes in on standard input, ended by a newline, and not among the arguments.
    RunServerCommand(program, {"seed-demo", "--db", db, "--operator", DemoLogin}, std::string(DemoPassword) + "\n");
    RunServerCommand(program, {"add-operator", "--db", db, "--login", "leitor", "--may-open"},
                     std::string(LeitorPassword) + "\n");
    RunServerCommand(program, {"add-operator", "--db", db, "--login", "nada"}, std::string(NadaPassword) + "\n");
}

void RunServerCommand(const std::string& program, const std::vector<std::string>& args, const std::string& input) {
    TChildProcess command(program, ServerArguments(args), input);
    const auto code = command.Wait(60s);
    // A timeout leaves code empty, which also differs from 0, so both outcomes throw.
    if (code != 0)
        throw std::runtime_error("pendencias-server " + args.at(0) + " failed (" +
                                 (code ? "exit " + std::to_string(*code) : std::string("timed out")) +
                                 "): " + command.Err());
}
