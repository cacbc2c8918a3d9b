#pragma once
// The operator's session of the client: who logged in and which application
// servers the screens talk to. The host fills it after its login dialog; the
// framework's routines and connections read it. One instance per process.
//
// The password stays in memory only: it is never logged or shown, and the
// memory that held it is wiped when it is replaced, cleared or at exit.
#include <memory>
#include <string>
#include <string_view>

#include "net/TServerList.h"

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

    // The servers, how they are checked, and the one in use. Every
    // connection of the process shares this one list, so that a server one
    // of them left is left by all; SetServers replaces its contents.
    const std::shared_ptr<TServerList>& Servers() const { return servers_; }
    void SetServers(TServerList servers) { *servers_ = std::move(servers); }
    // The server in use: its host name or address ("" when there is none),
    // and its port (0 then).
    std::string Host() const;
    int Port() const;

    // Forgets everything (the operator logged out).
    void Clear();

private:
    TClientSession() = default;
    ~TClientSession();
    void WipePassword();

    std::string login_;
    std::string password_;
    std::shared_ptr<TServerList> servers_ = std::make_shared<TServerList>();
};
