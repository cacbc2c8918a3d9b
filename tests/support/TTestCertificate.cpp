/*
 * Makes short-lived certificates and keys with OpenSSL and writes them as PEM files. Both public
 * functions generate a key, build and sign a certificate in memory, then hand both to Write, which
 * also takes the fingerprint. In the authority case a first, self-signed certificate signs the
 * second, and its own key is never written to disk. A failed step checked by Require throws
 * std::runtime_error.
 */
#include "TTestCertificate.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

using TKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using TCert = std::unique_ptr<X509, decltype(&X509_free)>;

// Turns OpenSSL's and stdio's failure results into an exception naming the step, which unwinds the
// smart pointers holding keys and certificates.
void Require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("making a test certificate: ") + what + " failed");
}

TKey NewKey() {
    TKey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), &EVP_PKEY_free);
    Require(key != nullptr, "EC key generation");
    return key;
}

// The context names issuer and subject for extensions whose value depends on them. For a
// self-signed certificate both are the same object.
void AddExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    Require(extension != nullptr, "an extension");
    // X509_add_ext stores a copy, so the extension made here is still ours to free.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// issuer null: the certificate signs itself with key.
TCert NewCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, bool authority) {
    TCert certificate(X509_new(), &X509_free);
    // Versions count from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(certificate.get(), 2);
    static long serial = 1;
    // The counter is shared by the whole process, so two certificates from one run differ in
    // serial number; the first gets 2.
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), ++serial);
    // Starting an hour in the past tolerates small clock differences. The end is 30 days from now.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 30L * 24 * 3600);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                               0);
    // The subject name must be filled in before this, because a self-signed certificate takes it
    // as its issuer name too.
    X509_set_issuer_name(certificate.get(), issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : certificate.get();
    if (authority) {
        AddExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(certificate.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(certificate.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    }
    // Signing comes last because the signature covers the fields and extensions set above; a later
    // change would invalidate it.
    Require(X509_sign(certificate.get(), issuer ? issuerKey : key, EVP_sha256()) > 0, "signing");
    return certificate;
}

void WritePem(const std::filesystem::path& path, X509* certificate) {
    FILE* out = std::fopen(path.c_str(), "w");
    Require(out != nullptr, "opening the certificate file");
    // The result is kept until the file is closed, so a failed write does not leak the handle.
    const bool ok = PEM_write_X509(out, certificate) == 1;
    std::fclose(out);
    Require(ok, "writing the certificate");
}

void WritePem(const std::filesystem::path& path, EVP_PKEY* key) {
    // The mask keeps a newly created key file from being readable by others even for a moment. It
    // belongs to the whole process, so it is put back right after the open.
    const mode_t before = ::umask(077);
    FILE* out = std::fopen(path.c_str(), "w");
    ::umask(before);
    Require(out != nullptr, "opening the key file");
    const bool ok = PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(out);
    Require(ok, "writing the key");
    // An existing file keeps its old mode when reopened, whatever the mask, so the mode is set
    // explicitly as well.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

std::string Sha256Of(X509* certificate) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    Require(X509_digest(certificate, EVP_sha256(), digest, &size) == 1, "the fingerprint");
    std::string out;
    // Room for a colon, two hex digits and the terminating zero. The 32 bytes of SHA-256 give 32 *
    // 2 + 31 = 95 characters.
    char hex[4];
    for (unsigned int i = 0; i < size; ++i) {
        std::snprintf(hex, sizeof hex, i ? ":%02X" : "%02X", digest[i]);
        out += hex;
    }
    return out;
}

TTestCertificate Write(const std::filesystem::path& dir, const std::string& name, X509* certificate, EVP_PKEY* key) {
    TTestCertificate files{dir / (name + ".pem"), dir / (name + ".key"), Sha256Of(certificate)};
    WritePem(files.Certificate, certificate);
    WritePem(files.PrivateKey, key);
    return files;
}

}  // namespace

TTestCertificate MakeSelfSignedCertificate(const std::filesystem::path& dir, const std::string& name) {
    const TKey key = NewKey();
    const TCert certificate = NewCertificate(key.get(), "localhost", nullptr, nullptr, false);
    return Write(dir, name, certificate.get(), key.get());
}

TTestAuthority MakeCertificateSignedByAuthority(const std::filesystem::path& dir, const std::string& name) {
    const TKey authorityKey = NewKey();
    const std::string authorityName = name + " test authority";
    const TCert authority = NewCertificate(authorityKey.get(), authorityName.c_str(), nullptr, nullptr, true);
    const TKey key = NewKey();
    const TCert certificate = NewCertificate(key.get(), "localhost", authority.get(), authorityKey.get(), false);
    // The authority certificate serves as issuer above and is written below, so it must live until
    // the end of this function.
    TTestAuthority made{dir / (name + "-ca.pem"), Write(dir, name, certificate.get(), key.get())};
    WritePem(made.CaFile, authority.get());
    return made;
}
