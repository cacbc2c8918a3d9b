#pragma once
// How a SOAP envelope reaches one of the authority's services and its answer
// comes back: an interface, so that the clients are tested against a local
// answer and the real transport (TCurlSoapTransport) against the tests'
// stand-in service.
#include <string>

#include "SoapEnvelope.h"
#include "contract/TCredentialSource.h"

namespace server {

class TSoapTransport {
public:
    virtual ~TSoapTransport() = default;

    // Posts envelope to url as credential's holder and gives the answer's
    // body (HTTP 200 only). Fails with EDfeError: Network, Timeout, Tls or
    // HttpStatus, naming the service and the address.
    virtual std::string Post(const TSoapOperation& operation, const std::string& url, const std::string& envelope,
                             const TClientCredential& credential) = 0;
};

}  // namespace server
