#pragma once
// Certificates for the TLS tests, made with OpenSSL in a test's folder:
// EC P-256 keys, valid for 127.0.0.1 and localhost (a year, unless told),
// the key files 0600.
#include <chrono>
#include <filesystem>
#include <string>

struct TTestCertificate {
    std::filesystem::path Certificate;  // PEM
    std::filesystem::path PrivateKey;   // PEM, mode 0600
    std::string Sha256;                 // of the certificate, "AB:CD:..."
};

// A certificate that signs itself, in <dir>/<name>.pem and <name>.key,
// valid from an hour ago for validFor from now (negative: ended already).
TTestCertificate MakeSelfSignedCertificate(const std::filesystem::path& dir, const std::string& name = "server",
                                           std::chrono::seconds validFor = std::chrono::hours(24 * 365));

// An authority in <dir>/<name>-ca.pem (the CA file a client trusts) and a
// certificate it signed, in <dir>/<name>.pem and <name>.key.
struct TTestAuthority {
    std::filesystem::path CaFile;
    TTestCertificate Server;
};
TTestAuthority MakeCertificateSignedByAuthority(const std::filesystem::path& dir, const std::string& name = "signed");
