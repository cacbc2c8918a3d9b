#pragma once
// TLS for the benchmarks, as the server runs by default: a self-signed
// certificate made in a folder, the transport that serves it, the pinned
// trust the platform's connection checks it with, and an OpenSSL context
// for the benchmarks' raw clients (which bind any loopback address).
#include <openssl/ssl.h>

#include <filesystem>
#include <memory>

#include "StartServing.h"
#include "TTestCertificate.h"
#include "net/TServerTrust.h"

namespace bench {

class TBenchTls {
public:
    // Throws std::runtime_error when the certificate cannot be made.
    explicit TBenchTls(const std::filesystem::path& folder);

    TServeTransport Transport() const { return {certificate_.Certificate, certificate_.PrivateKey}; }
    TServerTrust Trust() const { return TServerTrust::Pinned(certificate_.Sha256); }
    // A client context that checks nothing of the peer: the raw clients
    // only load the server as a desktop would, on loopback, and the
    // platform's own connections do the checking where it matters.
    SSL_CTX* Context() const { return context_.get(); }

private:
    TTestCertificate certificate_;
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context_;
};

}  // namespace bench
