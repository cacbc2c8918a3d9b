/*
 * Ties a socket connection to the session: the server list is taken once, at construction, the
 * operator's credentials again at every DoBeforeConnect.
 */
#include "TNetConnection.h"

#include "TClientSession.h"
#include "component/TClassInfoBuilder.h"

TNetConnection::TNetConnection(TComponent* owner) : TSocketConnection(owner) {
    SetServers(TClientSession::Instance().Servers());
}

void TNetConnection::DoBeforeConnect() {
    // The base step runs first, so the session's login and password replace whatever it set.
    TSocketConnection::DoBeforeConnect();
    const TClientSession& session = TClientSession::Instance();
    SetLogin(session.Login());
    SetPassword(session.Password());
}

const TClassInfo& TNetConnection::StaticClassInfo() {
    static const TClassInfo info = [] {
        TClassInfoBuilder<TNetConnection> b("TNetConnection", &TSocketConnection::StaticClassInfo());
        b.Creatable();
        return b.Build();
    }();
    return info;
}

static TClassRegistration registration(TNetConnection::StaticClassInfo());
