#pragma once
// Certificates for the TLS tests, made with OpenSSL in a test's folder:
// EC P-256 keys, valid for 127.0.0.1 and localhost, the key files 0600.
#include <filesystem>
#include <string>

struct TTestCertificate {
    std::filesystem::path Certificate;  // PEM
    std::filesystem::path PrivateKey;   // PEM, mode 0600
    std::string Sha256;                 // of the certificate, "AB:CD:..."
};

// A certificate that signs itself, in <dir>/<name>.pem and <name>.key.
TTestCertificate MakeSelfSignedCertificate(const std::filesystem::path& dir, const std::string& name = "server");

// An authority in <dir>/<name>-ca.pem (the CA file a client trusts) and a
// certificate it signed, in <dir>/<name>.pem and <name>.key.
struct TTestAuthority {
    std::filesystem::path CaFile;
    TTestCertificate Server;
};
TTestAuthority MakeCertificateSignedByAuthority(const std::filesystem::path& dir, const std::string& name = "signed");
