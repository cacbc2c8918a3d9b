#pragma once
// A1-like certificates for the tests of the companies' certificates and of
// the clients that speak for them, made with OpenSSL in a test's folder: an
// authority and, signed by it, RSA 2048 certificates that carry a CNPJ the
// way the Brazilian public-key infrastructure puts it, written both as a
// PKCS#12 file with a password and as PEM certificate and key (the key file
// 0600).
//
// The CNPJ travels, as in real A1 certificates of a legal person, in the
// subjectAltName as an otherName of type 2.16.76.1.3.3 whose value is the
// 14-character CNPJ; issuers encode that value as an OCTET STRING, a
// PrintableString or a UTF8String, so each can be chosen. The subject's
// common name has the "NAME:CNPJ" form the same certificates use; a
// certificate may also leave the otherName out, so that the CNPJ is only in
// its subject.
#include <filesystem>
#include <memory>
#include <string>

// How the otherName 2.16.76.1.3.3 holds the CNPJ; None leaves it out.
enum class ETestA1CnpjEncoding { OctetString, PrintableString, Utf8String, None };

struct TTestA1Options {
    std::string Cnpj = "11222333000181";
    std::string HolderName = "EMPRESA DE TESTE LTDA";
    // The subject's common name; empty: "HolderName:Cnpj".
    std::string CommonName;
    ETestA1CnpjEncoding Encoding = ETestA1CnpjEncoding::OctetString;
    // Days from now to the end of validity; zero or below makes one already
    // expired (valid from 400 days before now until DaysLeft days from now).
    int DaysLeft = 365;
    std::string Password = "senha-do-a1-de-teste";
};

struct TTestA1 {
    std::filesystem::path CaFile;       // PEM, the authority that signed it
    std::filesystem::path Pfx;          // PKCS#12: the key, the certificate, the authority
    std::filesystem::path Certificate;  // PEM, the certificate alone
    std::filesystem::path PrivateKey;   // PEM, unencrypted, mode 0600
    std::string Password;               // of the .pfx
    std::string Cnpj;
    std::string Sha256;  // of the certificate, "AB:CD:..."
};

// An authority in <dir>/<name>-ca.pem that issues A1 certificates in the
// same folder, <dir>/<certificate>.pfx, .pem and .key. Throws
// std::runtime_error naming the step that failed.
class TTestA1Authority {
public:
    explicit TTestA1Authority(const std::filesystem::path& dir, const std::string& name = "icp-teste");
    ~TTestA1Authority();
    TTestA1Authority(const TTestA1Authority&) = delete;
    TTestA1Authority& operator=(const TTestA1Authority&) = delete;

    const std::filesystem::path& CaFile() const { return caFile_; }
    TTestA1 Issue(const std::string& name, const TTestA1Options& options = {}) const;

private:
    struct TKeys;
    std::filesystem::path dir_;
    std::filesystem::path caFile_;
    std::unique_ptr<TKeys> keys_;
};

// One certificate from an authority of its own, <dir>/<name>-ca.pem.
TTestA1 MakeTestA1(const std::filesystem::path& dir, const std::string& name, const TTestA1Options& options = {});
