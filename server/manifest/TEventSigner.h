#pragma once
// Signs manifestation events with an establishment's A1 certificate, as the
// authority's xmldsig schema fixes: an enveloped signature over infEvento
// (Reference URI "#" + its Id), transforms enveloped-signature and C14N
// (http://www.w3.org/TR/2001/REC-xml-c14n-20010315), RSA-SHA1 over SHA-1,
// the signer's certificate alone in KeyInfo/X509Data/X509Certificate.
//
// The key is read from the credential's PEM in memory and lives only in the
// signer; it is never written anywhere. One signer serves any number of
// threads: a signature only reads the key (OpenSSL's keys may sign on
// several threads at once), each with a signing context of its own.
#include <xmlsec/xmlsec.h>

#include <libxml/tree.h>

#include <string>

#include "contract/TCredentialSource.h"

namespace server {

class TEventSigner {
public:
    // Fails with EServerError naming the certificate (never the key) when
    // the key or the certificate cannot be read, or are not one pair.
    explicit TEventSigner(const TClientCredential& credential);
    ~TEventSigner();
    TEventSigner(const TEventSigner&) = delete;
    TEventSigner& operator=(const TEventSigner&) = delete;

    // Appends the Signature to event (an `evento` whose infEvento's Id is
    // registered as an ID of its document). Fails with EServerError
    // (SigningFailed) naming the note.
    void Sign(xmlNode* event) const;

    const std::string& Subject() const { return subject_; }

private:
    xmlSecKeyPtr key_ = nullptr;
    std::string subject_;
};

}  // namespace server
