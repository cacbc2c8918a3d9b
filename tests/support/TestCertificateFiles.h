#pragma once
// What the test kit's certificate makers share (TTestCertificate.h,
// TTestA1.h): OpenSSL's objects owned, extensions added, and the files
// written as a real installation keeps them, the private ones 0600 from the
// moment they exist.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace test_certificates {

using TKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using TCert = std::unique_ptr<X509, decltype(&X509_free)>;

// Fails with std::runtime_error "making a test certificate: <what> failed".
void Require(bool ok, const char* what);

// An X.509v3 extension in OpenSSL's configuration form ("critical,CA:TRUE").
void AddExtension(X509* certificate, X509* issuer, int nid, const char* value);

// The file opened for writing with no one but its owner allowed to read it.
FILE* OpenPrivate(const std::filesystem::path& path, const char* what);

void WriteCertificatePem(const std::filesystem::path& path, X509* certificate);
// Unencrypted PEM, mode 0600.
void WritePrivateKeyPem(const std::filesystem::path& path, EVP_PKEY* key);

// "AB:CD:...", as the desktop's pin is written.
std::string Sha256Of(X509* certificate);

}  // namespace test_certificates
