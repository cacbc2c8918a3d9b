#pragma once
// A failure of the connection to the application server itself: it could
// not be opened, the server refused the handshake, a reply did not come in
// time, or the connection broke. Always raised, whatever ThrowException says.
#include "core/Exceptions.h"

class ESocketError : public Exception {
public:
    using Exception::Exception;
};
