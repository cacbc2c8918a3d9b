#pragma once
// The screens' connection to the application server: a socket connection
// on the session's servers (TClientSession), sharing their list with every
// other connection of the desktop, that authenticates as the session's
// operator each time it opens — on every server it tries, the login and
// password are taken from the session just before the handshake, after the
// screen's BeforeConnect has set host and port.
#include "net/TSocketConnection.h"

class TNetConnection : public TSocketConnection {
    PM_DECLARE_CLASSINFO
public:
    explicit TNetConnection(TComponent* owner);

protected:
    void DoBeforeConnect() override;
};
