#pragma once
// What the clients of the authority's web services need of the place that
// keeps the companies' A1 certificates: for an establishment's CNPJ, the
// certificate that may speak for it, ready for TLS and for signing. The
// certificates' keeper implements it; the web-service clients know only this.
#include <cstddef>
#include <optional>
#include <string>

#include "core/TDateTime.h"

namespace server {

// An A1 certificate opened for use. The key is secret: it never goes to a
// log, a reply or a file other than the keeper's own, and whoever holds a
// credential keeps it no longer than the work that needs it.
struct TClientCredential {
    std::string CertificatePem;  // the holder's certificate, then its chain
    std::string KeyPem;          // the private key, unencrypted PEM
    std::string Subject;         // for messages: the subject's one-line form
    std::string Cnpj;            // the holder's CNPJ, 14 characters
    TDateTime NotAfter;

    TClientCredential() = default;
    TClientCredential(const TClientCredential&) = default;
    TClientCredential& operator=(const TClientCredential&) = default;
    // Wipes KeyPem's bytes, through a volatile pointer so that the stores
    // are not dropped as dead.
    ~TClientCredential() {
        volatile char* p = KeyPem.data();
        for (std::size_t i = 0; i < KeyPem.size(); ++i) p[i] = 0;
    }
};

class TCredentialSource {
public:
    virtual ~TCredentialSource() = default;

    // The certificate that may speak for cnpj: one whose CNPJ base (the
    // first 8 characters) is cnpj's and that has not expired at now. None
    // when there is no such certificate. Fails with EServerError when the
    // kept file cannot be opened (its text names the certificate, never the
    // password or the key).
    virtual std::optional<TClientCredential> ForCnpj(const std::string& cnpj, TDateTime now) = 0;
};

}  // namespace server
