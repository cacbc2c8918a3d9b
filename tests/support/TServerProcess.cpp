/*
 * Builds a throwaway server in its constructor: the database is filled by admin commands run to
 * completion, then the long-lived serving process is started and its handle and port kept. Port,
 * Stop and Kill work on that process. If a step throws, the members already built are destroyed,
 * so the folder goes too.
 */
#include "TServerProcess.h"

#include <stdexcept>

#include "StartServing.h"

using namespace std::chrono_literals;

TServerProcess::TServerProcess(const std::string& program, const TServeTransport& transport) : program_(program) {
    const std::string db = (Dir() / "pendencias.db").string();
    // Few hash iterations: the tests log in often, and the strength of the
    // hash is not what they are about.
    Run({"init", "--db", db, "--password-iterations", "1000"});
    // Passwords travel as a line of standard input, not as arguments.
    Run({"seed-demo", "--db", db, "--operator", DemoLogin}, std::string(DemoPassword) + "\n");
    Run({"add-operator", "--db", db, "--login", "leitor", "--may-open"}, std::string(LeitorPassword) + "\n");
    Run({"add-operator", "--db", db, "--login", "nada"}, std::string(NadaPassword) + "\n");

    TServing serving = StartServing(program_, db, 20s, transport);
    serve_ = std::move(serving.Process);
    port_ = serving.Port;
}

void TServerProcess::Run(const std::vector<std::string>& args, const std::string& input) {
    TChildProcess command(program_, args, input);
    const auto code = command.Wait(60s);
    // An empty code, meaning a timeout, also compares unequal to 0 and so throws.
    if (code != 0)
        throw std::runtime_error("pendencias-server " + args.at(0) + " failed (" +
                                 (code ? "exit " + std::to_string(*code) : std::string("timed out")) +
                                 "): " + command.Err());
}

int TServerProcess::Stop() {
    if (!serve_) return -1;
    return serve_->Terminate(10s).value_or(-1);
}

void TServerProcess::Kill() {
    if (serve_) serve_->Kill();
}
