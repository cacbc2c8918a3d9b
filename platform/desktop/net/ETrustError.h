#pragma once
// The server answered, but its certificate is not the one the client was
// told to trust (pinned fingerprint, CA file, host name): the connection is
// refused before anything is sent. A failure of the connection like any
// other, which a login dialog may tell apart from a network failure.
#include "ESocketError.h"

class ETrustError : public ESocketError {
public:
    using ESocketError::ESocketError;
};
