#pragma once
// The operator's session of the client: who logged in and which application
// server the screens talk to. The host fills it after its login dialog; the
// framework's routines and connections read it. One instance per process.
//
// The password stays in memory only: it is never logged or shown, and the
// memory that held it is wiped when it is replaced, cleared or at exit.
#include <string>
#include <string_view>

#include "net/TServerTrust.h"

class TClientSession {
public:
    static TClientSession& Instance();

    TClientSession(const TClientSession&) = delete;
    TClientSession& operator=(const TClientSession&) = delete;

    const std::string& Login() const { return login_; }
    void SetLogin(std::string login);
    // For the connection handshake only; never log or show it.
    const std::string& Password() const { return password_; }
    void SetPassword(std::string_view password);

    const std::string& Host() const { return host_; }
    void SetHost(std::string host);
    int Port() const { return port_; }
    // Raises Exception for a port outside 1..65535.
    void SetPort(int port);
    // How the connections check the server (TLS unless it says plain TCP).
    const TServerTrust& ServerTrust() const { return serverTrust_; }
    void SetServerTrust(TServerTrust trust) { serverTrust_ = std::move(trust); }

    // Forgets everything (the operator logged out).
    void Clear();

private:
    TClientSession() = default;
    ~TClientSession();
    void WipePassword();

    std::string login_;
    std::string password_;
    std::string host_;
    int port_ = 0;
    TServerTrust serverTrust_;
};
