/*
 * Makes short chains of EC certificates for a local TLS server: one that signs itself, or an
 * authority and a server certificate under it. NewCertificate does the work for both, choosing
 * extensions by role and signing as its last step; Write then stores certificate and key and takes
 * the fingerprint. Keys live only as long as the call that made them, so afterwards the files are
 * all that is left.
 */
#include "TTestCertificate.h"

#include <algorithm>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "TestCertificateFiles.h"

namespace {

using namespace test_certificates;

TKey NewKey() {
    TKey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), &EVP_PKEY_free);
    Require(key != nullptr, "EC key generation");
    return key;
}

// issuer null: the certificate signs itself with key.
TCert NewCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, bool authority,
                     std::chrono::seconds validFor = std::chrono::hours(24 * 365)) {
    TCert certificate(X509_new(), &X509_free);
    X509_set_version(certificate.get(), 2);
    static long serial = 1;
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), ++serial);
    const long seconds = static_cast<long>(validFor.count());
    // Keeps the start at least an hour before the end, even for a certificate that has ended. For
    // validFor 60 it is 3600 seconds ago; for -7200 it is 10800 seconds ago, with the end at 7200.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), std::min(-3600L, seconds - 3600));
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), seconds);
    X509_set_pubkey(certificate.get(), key);
    // This points into the certificate itself, so adding the entry changes its subject directly,
    // with nothing to free.
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                               0);
    X509_set_issuer_name(certificate.get(), issuer ? X509_get_subject_name(issuer) : name);
    // The extension context needs an issuer; a self-signed certificate stands for its own.
    X509* signer = issuer ? issuer : certificate.get();
    if (authority) {
        AddExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(certificate.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        // TLS clients match the address they dialled against these names, so both ways of reaching
        // the local server are listed.
        AddExtension(certificate.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    }
    // Last, because the signature covers all that was set above; a later change would make it
    // invalid.
    Require(X509_sign(certificate.get(), issuer ? issuerKey : key, EVP_sha256()) > 0, "signing");
    return certificate;
}

TTestCertificate Write(const std::filesystem::path& dir, const std::string& name, X509* certificate, EVP_PKEY* key) {
    TTestCertificate files{dir / (name + ".pem"), dir / (name + ".key"), Sha256Of(certificate)};
    WriteCertificatePem(files.Certificate, certificate);
    WritePrivateKeyPem(files.PrivateKey, key);
    return files;
}

}  // namespace

TTestCertificate MakeSelfSignedCertificate(const std::filesystem::path& dir, const std::string& name,
                                           std::chrono::seconds validFor) {
    const TKey key = NewKey();
    const TCert certificate = NewCertificate(key.get(), "localhost", nullptr, nullptr, false, validFor);
    return Write(dir, name, certificate.get(), key.get());
}

TTestAuthority MakeCertificateSignedByAuthority(const std::filesystem::path& dir, const std::string& name) {
    const TKey authorityKey = NewKey();
    const std::string authorityName = name + " test authority";
    const TCert authority = NewCertificate(authorityKey.get(), authorityName.c_str(), nullptr, nullptr, true);
    const TKey key = NewKey();
    const TCert certificate = NewCertificate(key.get(), "localhost", authority.get(), authorityKey.get(), false);
    // Both certificates use name, and the -ca suffix keeps the authority's file from overwriting
    // the server's.
    TTestAuthority made{dir / (name + "-ca.pem"), Write(dir, name, certificate.get(), key.get())};
    WriteCertificatePem(made.CaFile, authority.get());
    return made;
}
