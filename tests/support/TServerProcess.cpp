#include "TServerProcess.h"

#include <stdexcept>

namespace {

using namespace std::chrono_literals;

const std::string ListeningPrefix = "listening on 127.0.0.1:";

}  // namespace

TServerProcess::TServerProcess(const std::string& program) : program_(program) {
    const std::string db = (Dir() / "pendencias.db").string();
    // Few hash iterations: the tests log in often, and the strength of the
    // hash is not what they are about.
    Run({"init", "--db", db, "--password-iterations", "1000"});
    Run({"seed-demo", "--db", db, "--operator", DemoLogin}, std::string(DemoPassword) + "\n");
    Run({"add-operator", "--db", db, "--login", "leitor", "--may-open"}, std::string(LeitorPassword) + "\n");
    Run({"add-operator", "--db", db, "--login", "nada"}, std::string(NadaPassword) + "\n");

    serve_ = std::make_unique<TChildProcess>(program_, std::vector<std::string>{"serve", "--db", db, "--port", "0"});
    const auto line = serve_->WaitForLine(ListeningPrefix, 20s);
    if (!line) {
        const std::string said = serve_->Err();
        serve_.reset();
        throw std::runtime_error("pendencias-server serve did not start listening: " + said);
    }
    port_ = static_cast<std::uint16_t>(std::stoi(line->substr(line->rfind(':') + 1)));
}

void TServerProcess::Run(const std::vector<std::string>& args, const std::string& input) {
    TChildProcess command(program_, args, input);
    const auto code = command.Wait(60s);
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
