#pragma once
// A call to the authority's web service that failed, or an answer that
// cannot be used: its text (from DfeMessages.h) says what failed and with
// which input, in Portuguese, for the IT person; its kind lets the caller
// tell a refused request (never sent) from a failure on the way or in the
// answer. Derives from std::runtime_error, like the store's errors: it is
// the server's own failure, never a reply to a desktop client.
#include <stdexcept>
#include <string>

namespace server {

enum class EDfeFailure {
    Network,         // TCP: the address, the connection, a cut reply
    Timeout,         // no answer within the settings' timeouts
    Tls,             // the handshake, the certificates on either side
    HttpStatus,      // an HTTP status other than 200
    SoapFault,       // a SOAP 1.2 Fault
    MalformedReply,  // not XML, no expected element, or the schema refuses it
    RequestInvalid,  // the request fails its schema: it never left
    Setup,           // a setting or a schema file that cannot be used
};

class EDfeError : public std::runtime_error {
public:
    EDfeError(EDfeFailure kind, const std::string& text) : std::runtime_error(text), kind_(kind) {}
    EDfeFailure Kind() const { return kind_; }

private:
    EDfeFailure kind_;
};

}  // namespace server
