/*
 * Brings the server up through StartServing, giving it 20 seconds, and keeps the process and port
 * it returns. Both constructors end in Serve; the first seeds a store in its own folder
 * beforehand.
 */
#include "TServerProcess.h"

using namespace std::chrono_literals;

TServerProcess::TServerProcess(const std::string& program, const TServeTransport& transport) {
    const std::filesystem::path store = Dir() / "pendencias.db";
    SeedDemoStore(program, store);
    Serve(program, store, transport, {});
}

TServerProcess::TServerProcess(const std::string& program, const std::filesystem::path& store,
                               const TServeTransport& transport, const TServeLaunch& launch) {
    Serve(program, store, transport, launch);
}

void TServerProcess::Serve(const std::string& program, const std::filesystem::path& store,
                           const TServeTransport& transport, const TServeLaunch& launch) {
    TServing serving = StartServing(program, store, 20s, transport, launch);
    serve_ = std::move(serving.Process);
    port_ = serving.Port;
}

// -1 also means there is no process, or that Terminate gave no status within its 10 seconds.
int TServerProcess::Stop() {
    if (!serve_) return -1;
    return serve_->Terminate(10s).value_or(-1);
}

void TServerProcess::Kill() {
    if (serve_) serve_->Kill();
}
