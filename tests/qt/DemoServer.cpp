/*
 * Prepares a throwaway database by running the server program twice to its end, then keeps a third
 * run alive that serves it and reads the chosen port from its output. Each step needs the one
 * before; the first to fail stores its reason in failure_ and leaves port_ at 0, so Up() stays
 * false.
 */
#include "DemoServer.h"

#include <unistd.h>

TDemoServer::TDemoServer(const std::string& binDir)
    : dir_(std::filesystem::temp_directory_path() / ("pm-demo-" + std::to_string(::getpid()) + "-" +
                                                      std::to_string(reinterpret_cast<std::uintptr_t>(this)))) {
    std::filesystem::create_directories(dir_);
    const std::string server = binDir + "/pendencias-server";
    const std::string db = (dir_ / "demo.db").string();
    if (RunToEnd(server, {"init", "--db", db}) != 0) {
        failure_ = "pendencias-server init failed";
        return;
    }
    if (RunToEnd(server, {"seed-demo", "--db", db, "--operator", login_}, password_ + "\n") != 0) {
        failure_ = "pendencias-server seed-demo failed";
        return;
    }
    serve_ = std::make_unique<TTestProcess>(server, std::vector<std::string>{"serve", "--db", db, "--port", "0"});
    const auto line = serve_->WaitForLine("listening on", std::chrono::seconds(15));
    if (!line) {
        failure_ = "the server did not start listening: " + serve_->Err();
        return;
    }
    port_ = std::stoi(line->substr(line->rfind(':') + 1));
}

TDemoServer::~TDemoServer() {
    // The server goes before the folder that holds its database.
    serve_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}
