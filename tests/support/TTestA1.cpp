/*
 * Builds an authority and the RSA certificates it signs, then writes them to disk. The authority's
 * constructor makes a key and a self-signed certificate once and keeps both in TKeys; Issue reads
 * them to name, extend and sign each new certificate. Both follow the same order: key, subject,
 * NewCertificate, extensions, Sign, and only then the files. A check that fails in Require throws,
 * and files written before it stay in the folder.
 */
#include "TTestA1.h"

#include <cstdio>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "TestCertificateFiles.h"

namespace {

using namespace test_certificates;

// Real A1 certificates of a legal person carry, beside the CNPJ, otherNames
// for the responsible person: they come first, so that a reader has to pick
// 2.16.76.1.3.3 by its type and not by its place.
constexpr const char* kResponsibleNameOid = "2.16.76.1.3.2";
constexpr const char* kResponsibleDataOid = "2.16.76.1.3.4";
constexpr const char* kCnpjOid = "2.16.76.1.3.3";
// In seconds, and long so that products with a number of days are computed in long: 3650 * kDay is
// 315360000.
constexpr long kDay = 24L * 3600;

TKey NewRsaKey() {
    // The key size is read from a variable argument list as a size_t, so the cast is needed; a
    // plain int there would be undefined behaviour.
    TKey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(2048)), &EVP_PKEY_free);
    Require(key != nullptr, "RSA key generation");
    return key;
}

void AddName(X509_NAME* name, const char* field, const std::string& value) {
    // The -1 and 0 append the field at the end as a part of its own, so the subject keeps the
    // order of the calls. OpenSSL limits field lengths, 2 characters for C and 64 for CN, and a
    // longer value fails here.
    Require(X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(value.data()),
                                       static_cast<int>(value.size()), -1, 0) == 1,
            "a subject field");
}

// An otherName of type oid whose value is text in the given ASN.1 string type.
GENERAL_NAME* OtherName(const char* oid, const std::string& text, int stringType) {
    ASN1_STRING* value = ASN1_STRING_type_new(stringType);
    Require(value != nullptr && ASN1_STRING_set(value, text.data(), static_cast<int>(text.size())) == 1,
            "an otherName's value");
    ASN1_TYPE* any = ASN1_TYPE_new();
    Require(any != nullptr, "an otherName's value");
    // From here each object belongs to the next: any owns value, and name owns any once it is set
    // below. The caller owns the name returned and frees only that.
    ASN1_TYPE_set(any, stringType, value);
    GENERAL_NAME* name = GENERAL_NAME_new();
    Require(name != nullptr, "an otherName");
    // The 1 makes OBJ_txt2obj accept only the dotted number form, not OpenSSL's names for object
    // types.
    Require(GENERAL_NAME_set0_othername(name, OBJ_txt2obj(oid, 1), any) == 1, "an otherName");
    return name;
}

int StringTypeOf(ETestA1CnpjEncoding encoding) {
    switch (encoding) {
        case ETestA1CnpjEncoding::OctetString: return V_ASN1_OCTET_STRING;
        case ETestA1CnpjEncoding::PrintableString: return V_ASN1_PRINTABLESTRING;
        case ETestA1CnpjEncoding::Utf8String: return V_ASN1_UTF8STRING;
        case ETestA1CnpjEncoding::None: break;
    }
    // Reached for None, which AddSubjectAltName filters out before it asks for a type.
    return V_ASN1_UNDEF;
}

// Built from objects rather than through AddExtension's text form, so that the string type of each
// value can be chosen. Must run before Sign, as the signature covers the extensions.
void AddSubjectAltName(X509* certificate, const TTestA1Options& options) {
    GENERAL_NAMES* names = sk_GENERAL_NAME_new_null();
    Require(names != nullptr, "the subjectAltName");
    sk_GENERAL_NAME_push(names, OtherName(kResponsibleNameOid, "RESPONSAVEL DE TESTE", V_ASN1_OCTET_STRING));
    // Birth date, CPF, NIS, RG and its issuer of the responsible person.
    sk_GENERAL_NAME_push(names, OtherName(kResponsibleDataOid, "0101198012345678909000000000000000000000000000SSPSP",
                                          V_ASN1_OCTET_STRING));
    if (options.Encoding != ETestA1CnpjEncoding::None)
        sk_GENERAL_NAME_push(names, OtherName(kCnpjOid, options.Cnpj, StringTypeOf(options.Encoding)));
    GENERAL_NAME* email = GENERAL_NAME_new();
    ASN1_IA5STRING* address = ASN1_IA5STRING_new();
    Require(email != nullptr && address != nullptr && ASN1_STRING_set(address, "fiscal@empresa.example", -1) == 1,
            "the subjectAltName's e-mail");
    GENERAL_NAME_set0_value(email, GEN_EMAIL, address);
    sk_GENERAL_NAME_push(names, email);
    // The names are encoded into the certificate, which keeps no pointer to them. The 0 marks the
    // extension as not critical.
    const int added = X509_add1_ext_i2d(certificate, NID_subject_alt_name, names, 0, X509V3_ADD_DEFAULT);
    // Frees the list together with the names pushed on it, and before the check, so that a failure
    // to add leaves nothing behind.
    GENERAL_NAMES_free(names);
    Require(added == 1, "the subjectAltName");
}

// An unsigned certificate: the caller adds the extensions and then calls Sign. With issuer null
// the subject is its own issuer. The two times are offsets in seconds from now, negative for the
// past.
TCert NewCertificate(EVP_PKEY* key, X509_NAME* subject, X509* issuer, long notBeforeSeconds, long notAfterSeconds) {
    TCert certificate(X509_new(), &X509_free);
    Require(certificate != nullptr, "a certificate");
    // Versions count from zero, so 2 means X.509 v3, the one that allows extensions.
    X509_set_version(certificate.get(), 2);
    // Shared by all authorities in the process, so no two certificates made here in one run have
    // the same number; the first gets 1001.
    static long serial = 1000;
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), ++serial);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), notBeforeSeconds);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), notAfterSeconds);
    X509_set_pubkey(certificate.get(), key);
    // The names are copied, so the caller still owns subject and may free it afterwards.
    X509_set_subject_name(certificate.get(), subject);
    X509_set_issuer_name(certificate.get(), issuer ? X509_get_subject_name(issuer) : subject);
    return certificate;
}

void Sign(X509* certificate, EVP_PKEY* key) { Require(X509_sign(certificate, key, EVP_sha256()) > 0, "signing"); }

// The key, the certificate and the authority in one PKCS#12 file, with
// OpenSSL's default (AES-256 and PBKDF2) protection.
void WritePfx(const std::filesystem::path& path, const std::string& password, const std::string& friendlyName,
              EVP_PKEY* key, X509* certificate, X509* authority) {
    STACK_OF(X509)* chain = sk_X509_new_null();
    Require(chain != nullptr && sk_X509_push(chain, authority) > 0, "the .pfx's chain");
    PKCS12* pfx = PKCS12_create(password.c_str(), friendlyName.c_str(), key, certificate, chain, 0, 0, 0, 0, 0);
    // Frees the stack alone. The authority in it is borrowed from TKeys, which still needs it for
    // later calls of Issue.
    sk_X509_free(chain);
    Require(pfx != nullptr, "making the .pfx");
    FILE* out = OpenPrivate(path, "opening the .pfx file");
    // The result is held until the file is closed and the PKCS12 freed, as Require may throw.
    const bool ok = i2d_PKCS12_fp(out, pfx) == 1;
    std::fclose(out);
    PKCS12_free(pfx);
    Require(ok, "writing the .pfx");
}

}  // namespace

struct TTestA1Authority::TKeys {
    TKey Key{nullptr, &EVP_PKEY_free};
    TCert Certificate{nullptr, &X509_free};
};

TTestA1Authority::TTestA1Authority(const std::filesystem::path& dir, const std::string& name)
    : dir_(dir), caFile_(dir / (name + "-ca.pem")), keys_(std::make_unique<TKeys>()) {
    keys_->Key = NewRsaKey();
    using TName = std::unique_ptr<X509_NAME, decltype(&X509_NAME_free)>;
    const TName subject(X509_NAME_new(), &X509_NAME_free);
    AddName(subject.get(), "C", "BR");
    AddName(subject.get(), "O", "ICP-Brasil");
    AddName(subject.get(), "CN", "AC " + name + " de teste");
    // Valid from 800 days ago, so that an expired certificate, which starts 400 days ago, still
    // begins within its authority's validity.
    keys_->Certificate = NewCertificate(keys_->Key.get(), subject.get(), nullptr, -800 * kDay, 3650 * kDay);
    X509* authority = keys_->Certificate.get();
    AddExtension(authority, authority, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(authority, authority, NID_key_usage, "critical,keyCertSign,cRLSign");
    // The hash is taken from the public key that NewCertificate has set. Issue depends on this
    // extension: the authority key identifier it adds is copied from here.
    AddExtension(authority, authority, NID_subject_key_identifier, "hash");
    Sign(authority, keys_->Key.get());
    WriteCertificatePem(caFile_, authority);
}

// Defined here, where TKeys is complete, because unique_ptr needs the whole type to delete it.
TTestA1Authority::~TTestA1Authority() = default;

TTestA1 TTestA1Authority::Issue(const std::string& name, const TTestA1Options& options) const {
    const TKey key = NewRsaKey();
    using TName = std::unique_ptr<X509_NAME, decltype(&X509_NAME_free)>;
    const TName subject(X509_NAME_new(), &X509_NAME_free);
    AddName(subject.get(), "C", "BR");
    AddName(subject.get(), "O", "ICP-Brasil");
    AddName(subject.get(), "OU", "Certificado PJ A1");
    AddName(subject.get(), "CN",
            options.CommonName.empty() ? options.HolderName + ":" + options.Cnpj : options.CommonName);
    // The start must lie before the end. With DaysLeft 365 the validity runs from yesterday to 365
    // days ahead; with -10 it runs from 400 to 10 days ago. DaysLeft must therefore stay above
    // -400.
    const long notBefore = options.DaysLeft > 0 ? -kDay : -400 * kDay;
    const TCert certificate =
        NewCertificate(key.get(), subject.get(), keys_->Certificate.get(), notBefore, options.DaysLeft * kDay);
    X509* issued = certificate.get();
    X509* authority = keys_->Certificate.get();
    AddExtension(issued, authority, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(issued, authority, NID_key_usage, "critical,digitalSignature,nonRepudiation,keyEncipherment");
    AddExtension(issued, authority, NID_ext_key_usage, "clientAuth,emailProtection");
    // With always, OpenSSL reports an error if the authority has no subject key identifier,
    // instead of leaving the field out.
    AddExtension(issued, authority, NID_authority_key_identifier, "keyid:always");
    AddSubjectAltName(issued, options);
    Sign(issued, keys_->Key.get());

    // The fingerprint covers the signature too, so it can only be taken after Sign. The file names
    // come from name alone: issuing twice under one name overwrites the first certificate's files.
    TTestA1 made{caFile_,          dir_ / (name + ".pfx"), dir_ / (name + ".pem"), dir_ / (name + ".key"),
                 options.Password, options.Cnpj,           Sha256Of(issued)};
    WriteCertificatePem(made.Certificate, issued);
    WritePrivateKeyPem(made.PrivateKey, key.get());
    WritePfx(made.Pfx, options.Password, options.HolderName, key.get(), issued, authority);
    return made;
}

TTestA1 MakeTestA1(const std::filesystem::path& dir, const std::string& name, const TTestA1Options& options) {
    // The authority's key is never written and goes with this object, so nothing more can be
    // signed under this CA file; tests that need several certificates from one authority keep a
    // TTestA1Authority.
    const TTestA1Authority authority(dir, name);
    return authority.Issue(name, options);
}
