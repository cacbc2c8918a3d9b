#pragma once
// A real application server for end-to-end tests: a fresh demo database in a
// temporary folder (init + seed-demo) served on a loopback port.
#include <filesystem>
#include <memory>
#include <string>

#include "TestProcess.h"

class TDemoServer {
public:
    // Fails the calling test (gtest ASSERT) when the server does not come up.
    explicit TDemoServer(const std::string& binDir);
    ~TDemoServer();

    bool Up() const { return port_ > 0; }
    int Port() const { return port_; }
    const std::string& Login() const { return login_; }
    const std::string& Password() const { return password_; }
    const std::filesystem::path& Dir() const { return dir_; }
    const std::string& Failure() const { return failure_; }

private:
    std::filesystem::path dir_;
    std::unique_ptr<TTestProcess> serve_;
    std::string login_ = "demo";
    std::string password_ = "demo-Senha-9";
    int port_ = 0;
    std::string failure_;
};
