#pragma once
// The screens' connection to the application server: a socket connection
// that, each time it opens, authenticates as the operator of the session
// (TClientSession) — login and password, and how to check the server, are
// taken from there just before the handshake, after the screen's
// BeforeConnect has set host and port.
#include "net/TSocketConnection.h"

class TNetConnection : public TSocketConnection {
    PM_DECLARE_CLASSINFO
public:
    explicit TNetConnection(TComponent* owner);

protected:
    void DoBeforeConnect() override;
};
