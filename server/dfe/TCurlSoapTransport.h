#pragma once
// The SOAP transport over libcurl with OpenSSL: HTTPS only, TLS 1.2 or later,
// the authority's certificate checked against the settings' CA bundle and
// its name against the address, and the A1 presented as the client's
// certificate from memory (CURLOPT_SSLCERT_BLOB, CURLOPT_SSLKEY_BLOB), so no
// key is ever written to a file. One easy handle per call: the calls are a
// few a minute, and a handle kept would keep a TLS session of one company
// open for the next.
//
// Errors: libcurl's code sorts the failure (connect, timeout, TLS, a reply
// cut short) into EDfeError's kinds; its text names the service and the
// address, never the credential's key.
#include <chrono>
#include <filesystem>

#include "TSoapTransport.h"

namespace server {

struct TTransportSettings {
    std::filesystem::path CaBundle;  // empty: the system's store
    std::chrono::milliseconds ConnectTimeout;
    std::chrono::milliseconds TotalTimeout;
};

class TCurlSoapTransport : public TSoapTransport {
public:
    explicit TCurlSoapTransport(TTransportSettings settings);

    std::string Post(const TSoapOperation& operation, const std::string& url, const std::string& envelope,
                     const TClientCredential& credential) override;

private:
    TTransportSettings settings_;
};

}  // namespace server
