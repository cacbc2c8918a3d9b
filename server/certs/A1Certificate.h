#pragma once
// An A1 certificate, the PKCS#12 file (.pfx) of a company's key and
// certificate, opened and read: who holds it, the CNPJ it speaks for, how
// long it is valid. The CNPJ is read, as the Brazilian public-key
// infrastructure puts it in a legal person's certificate, from the
// subjectAltName's otherName 2.16.76.1.3.3 (its value the 14-character CNPJ,
// in an OCTET STRING, a PrintableString, a UTF8String or an IA5String), or,
// when there is none, from a subject common name of the form "NAME:CNPJ".
#include <optional>
#include <string>

#include "core/TDateTime.h"

namespace server {

struct TA1Facts {
    std::string Subject;            // one line, RFC 2253
    std::string Cnpj;               // 14 characters, check digits verified
    TDateTime NotBefore, NotAfter;  // on the server's wall clock
    std::string Id;                 // the first 16 hex digits of the certificate's SHA-256
};

struct TOpenedA1 {
    TA1Facts Facts;
    std::string CertificatePem;  // the holder's certificate, then its chain
    std::string KeyPem;          // unencrypted
    TOpenedA1() = default;
    TOpenedA1(const TOpenedA1&) = delete;
    TOpenedA1& operator=(const TOpenedA1&) = delete;
    TOpenedA1(TOpenedA1&&) = default;
    ~TOpenedA1();  // wipes KeyPem
};

// Opens the .pfx's bytes with its password. Fails with EServerError naming
// what (the file's path, never the password) when they are no PKCS#12, the
// password does not open them, they hold no key and certificate that match,
// or the certificate has no CNPJ.
TOpenedA1 OpenPfx(const std::string& bytes, const std::string& password, const std::string& what);

// The facts of a kept certificate (the first of pem's certificates). Fails
// with EServerError naming what (its file's path).
TA1Facts FactsOfPem(const std::string& pem, const std::string& what);

}  // namespace server
