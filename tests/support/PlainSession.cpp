#include "PlainSession.h"

#include "framework/TClientSession.h"

void LogInOverPlainTcp(std::uint16_t port, const std::string& login, const std::string& password) {
    TClientSession& session = TClientSession::Instance();
    session.SetServers(TServerList({{"127.0.0.1", port}}, TServerTrust::Plain()));
    session.SetLogin(login);
    session.SetPassword(password);
}
