/*
 * Holds the steps that the certificate makers have in common: checking results, adding extensions,
 * writing PEM files and taking fingerprints. The writers close their file before checking the
 * result, so a failed write throws without leaving it open.
 */
#include "TestCertificateFiles.h"

#include <sys/stat.h>

#include <stdexcept>

#include <openssl/pem.h>
#include <openssl/x509v3.h>

namespace test_certificates {

void Require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("making a test certificate: ") + what + " failed");
}

void AddExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Lets value refer to the two certificates: "hash" reads the subject's key and "keyid" the
    // issuer's key identifier, so both must be set before the call.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    Require(extension != nullptr, "an extension");
    // The certificate takes a copy, so the extension is still ours to free.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

FILE* OpenPrivate(const std::filesystem::path& path, const char* what) {
    // fopen asks for 0666, which this mask cuts to 0600. The mask belongs to the whole process, so
    // it is restored before the check that may throw.
    const mode_t before = ::umask(077);
    FILE* out = std::fopen(path.c_str(), "wb");
    ::umask(before);
    Require(out != nullptr, what);
    return out;
}

void WriteCertificatePem(const std::filesystem::path& path, X509* certificate) {
    FILE* out = std::fopen(path.c_str(), "w");
    Require(out != nullptr, "opening the certificate file");
    const bool ok = PEM_write_X509(out, certificate) == 1;
    std::fclose(out);
    Require(ok, "writing the certificate");
}

void WritePrivateKeyPem(const std::filesystem::path& path, EVP_PKEY* key) {
    FILE* out = OpenPrivate(path, "opening the key file");
    const bool ok = PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(out);
    Require(ok, "writing the key");
    // The mask only affects files being created; one that already existed keeps its old mode until
    // this sets it.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

std::string Sha256Of(X509* certificate) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    Require(X509_digest(certificate, EVP_sha256(), digest, &size) == 1, "the fingerprint");
    std::string out;
    // Room for a colon, two digits and the final zero. The 32 bytes of SHA-256 give 95 characters.
    char hex[4];
    for (unsigned int i = 0; i < size; ++i) {
        std::snprintf(hex, sizeof hex, i ? ":%02X" : "%02X", digest[i]);
        out += hex;
    }
    return out;
}

}  // namespace test_certificates
