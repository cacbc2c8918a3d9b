/*
 * Turns a .pfx, or a certificate already kept as PEM, into plain facts and PEM text using OpenSSL.
 * OpenPfx loads the providers, decodes the container, checks the password, parses out key,
 * certificate and chain, and then shares FactsOf with FactsOfPem. FactsOf looks for the CNPJ in
 * the alternative names first and in the common name after, and refuses a certificate that has
 * neither. OpenSSL objects sit in owning pointers, so a refusal thrown midway still frees them.
 */
#include "A1Certificate.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <memory>

#include "contract/ServerMessages.h"
#include "store/Cnpj.h"

namespace server {

namespace {

// The free function is a template argument, so the deleter holds no state and the pointer needs
// none passed to it.
template <class T, void (*Free)(T*)>
struct TFree {
    void operator()(T* p) const { Free(p); }
};
using TBio = std::unique_ptr<BIO, TFree<BIO, BIO_free_all>>;
using TCert = std::unique_ptr<X509, TFree<X509, X509_free>>;
using TKey = std::unique_ptr<EVP_PKEY, TFree<EVP_PKEY, EVP_PKEY_free>>;
using TPkcs12 = std::unique_ptr<PKCS12, TFree<PKCS12, PKCS12_free>>;

constexpr const char* kCnpjOtherName = "2.16.76.1.3.3";

// Many .pfx files, those exported by older systems among them, protect
// their contents with RC2 or 3DES, which OpenSSL 3 keeps in its legacy
// provider; the default one stays for everything else. Loaded once, for the
// process, and unloaded at its end.
class TProviders {
public:
    // Loading any provider explicitly stops OpenSSL from loading the default one by itself, so
    // both are loaded here. Either may be missing: its pointer is then null, which the destructor
    // allows for, and the error it left is cleared.
    TProviders() : legacy_(OSSL_PROVIDER_load(nullptr, "legacy")), default_(OSSL_PROVIDER_load(nullptr, "default")) {
        ERR_clear_error();
    }
    ~TProviders() {
        if (legacy_) OSSL_PROVIDER_unload(legacy_);
        if (default_) OSSL_PROVIDER_unload(default_);
    }
    TProviders(const TProviders&) = delete;
    TProviders& operator=(const TProviders&) = delete;

private:
    OSSL_PROVIDER* legacy_;
    OSSL_PROVIDER* default_;
};

// A function's static is built once, on the first call, even when several threads arrive together.
void LoadProviders() { static const TProviders providers; }

std::string PemOf(X509* certificate) {
    const TBio out(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(out.get(), certificate);
    char* data = nullptr;
    // The bytes belong to the BIO and have no terminating zero, so they are copied by size before
    // it is freed.
    const long size = BIO_get_mem_data(out.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

// The key's PEM, through a memory BIO that is cleared before it is freed.
std::string PemOf(EVP_PKEY* key) {
    BIO* out = BIO_new(BIO_s_secmem());
    if (!out) out = BIO_new(BIO_s_mem());
    // The null cipher writes the key unencrypted, as KeyPem holds it.
    PEM_write_bio_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(out, &data);
    std::string pem(data, static_cast<std::size_t>(size));
    // Wiped only after the copy above; that copy ends up in TOpenedA1, whose destructor wipes it.
    OPENSSL_cleanse(data, static_cast<std::size_t>(size));
    BIO_free_all(out);
    return pem;
}

// Returns the normalized form, not the text as found, so that later comparisons of CNPJs work
// character by character.
std::optional<std::string> ValidCnpj(std::string_view text) {
    std::string cnpj = NormalizedCnpj(text);
    if (CnpjProblem(cnpj)) return std::nullopt;
    return cnpj;
}

std::optional<std::string> CnpjOfOtherName(const OTHERNAME* name) {
    using TObject = std::unique_ptr<ASN1_OBJECT, TFree<ASN1_OBJECT, ASN1_OBJECT_free>>;
    // The 1 accepts only the dotted number, with no lookup of object names. The object is built
    // once and reused.
    static const TObject kOid(OBJ_txt2obj(kCnpjOtherName, 1));
    if (OBJ_cmp(name->type_id, kOid.get()) != 0 || !name->value) return std::nullopt;
    // These four types share the same ASN1_STRING member of the union; for another type that
    // member must not be read.
    switch (name->value->type) {
        case V_ASN1_OCTET_STRING:
        case V_ASN1_PRINTABLESTRING:
        case V_ASN1_UTF8STRING:
        case V_ASN1_IA5STRING: {
            const ASN1_STRING* value = name->value->value.asn1_string;
            return ValidCnpj(std::string_view(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)),
                                              static_cast<std::size_t>(ASN1_STRING_length(value))));
        }
        default: return std::nullopt;
    }
}

std::optional<std::string> CnpjOfAltNames(X509* certificate) {
    using TNames = std::unique_ptr<GENERAL_NAMES, TFree<GENERAL_NAMES, GENERAL_NAMES_free>>;
    const TNames names(static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr,
                                                                    nullptr)));
    // Null when the extension is absent or cannot be decoded; FactsOf then turns to the common
    // name.
    if (!names) return std::nullopt;
    for (int i = 0; i < sk_GENERAL_NAME_num(names.get()); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(names.get(), i);
        if (name->type != GEN_OTHERNAME) continue;
        if (auto cnpj = CnpjOfOtherName(name->d.otherName)) return cnpj;
    }
    return std::nullopt;
}

// "NAME:CNPJ": the CNPJ after the last colon.
std::optional<std::string> CnpjOfCommonName(X509* certificate) {
    X509_NAME* subject = X509_get_subject_name(certificate);
    // A subject may have several common names. The search starts at -1, before the first entry,
    // and goes on from the last index found until it turns negative.
    for (int at = X509_NAME_get_index_by_NID(subject, NID_commonName, -1); at >= 0;
         at = X509_NAME_get_index_by_NID(subject, NID_commonName, at)) {
        const ASN1_STRING* value = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, at));
        const std::string_view text(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)),
                                    static_cast<std::size_t>(ASN1_STRING_length(value)));
        // The name itself may hold colons: in "LOJA:SUL:" followed by a number, only the number is
        // tried. An entry whose tail is no valid CNPJ is passed over.
        const std::size_t colon = text.rfind(':');
        if (colon == std::string_view::npos) continue;
        if (auto cnpj = ValidCnpj(text.substr(colon + 1))) return cnpj;
    }
    return std::nullopt;
}

std::string SubjectOf(X509* certificate) {
    const TBio out(BIO_new(BIO_s_mem()));
    // Without the ESC_MSB flag accented letters stay readable UTF-8 instead of becoming escapes
    // such as \C3\A1.
    X509_NAME_print_ex(out.get(), X509_get_subject_name(certificate), 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    char* data = nullptr;
    const long size = BIO_get_mem_data(out.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

// An ASN.1 time, an instant, on the wall clock of the process's zone.
TDateTime WallClockOf(const ASN1_TIME* time) {
    std::tm utc{};
    ASN1_TIME_to_tm(time, &utc);
    // timegm reads the fields as UTC, where mktime would take them as local time. In a zone three
    // hours behind UTC, 02:00 on 1 March 2025 becomes 23:00 on 28 February.
    const std::time_t instant = timegm(&utc);
    std::tm local{};
    localtime_r(&instant, &local);
    return TDateTime::Encode({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                              local.tm_sec});
}

std::string IdOf(X509* certificate) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    X509_digest(certificate, EVP_sha256(), digest, &size);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    // Eight bytes give 16 lowercase digits, high half first: 0xa7 adds "a", then "7". The keeper
    // names its files by this id and Remove accepts only this form.
    for (unsigned int i = 0; i < 8 && i < size; ++i) {
        id += kHex[digest[i] >> 4];
        id += kHex[digest[i] & 15];
    }
    return id;
}

TA1Facts FactsOf(X509* certificate, const std::string& what) {
    TA1Facts facts{SubjectOf(certificate), "", WallClockOf(X509_get0_notBefore(certificate)),
                   WallClockOf(X509_get0_notAfter(certificate)), IdOf(certificate)};
    const auto cnpj = CnpjOfAltNames(certificate);
    const auto named = cnpj ? cnpj : CnpjOfCommonName(certificate);
    if (!named) throw Refusal<TServerText::CertificateWithoutCnpj>(what, facts.Subject);
    facts.Cnpj = *named;
    return facts;
}

}  // namespace

TOpenedA1::~TOpenedA1() {
    // Writing through volatile keeps the zeroing from being optimised away just before the memory
    // is freed.
    volatile char* p = KeyPem.data();
    for (std::size_t i = 0; i < KeyPem.size(); ++i) p[i] = 0;
}

TOpenedA1 OpenPfx(const std::string& bytes, const std::string& password, const std::string& what) {
    LoadProviders();
    const TBio in(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
    const TPkcs12 pfx(d2i_PKCS12_bio(in.get(), nullptr));
    if (!pfx) throw Refusal<TServerText::PfxNotPkcs12>(what);
    // The MAC is checked apart from the parse so that a wrong password gets its own refusal, and a
    // parse that fails later is reported as a cipher problem. A file without a MAC skips this
    // check.
    if (PKCS12_mac_present(pfx.get()) &&
        !PKCS12_verify_mac(pfx.get(), password.c_str(), static_cast<int>(password.size())))
        throw Refusal<TServerText::PfxPassword>(what);
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    STACK_OF(X509)* chain = nullptr;
    const bool parsed = PKCS12_parse(pfx.get(), password.c_str(), &key, &certificate, &chain) == 1;
    // Errors left in the thread's queue could be taken for those of a later OpenSSL call.
    ERR_clear_error();
    // The parse hands over ownership of all three results, so they get owners before the first
    // throw below.
    const TKey ownedKey(key);
    const TCert ownedCertificate(certificate);
    std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509)*)> ownedChain(chain, [](STACK_OF(X509) * c) {
        sk_X509_pop_free(c, X509_free);
    });
    if (!parsed) throw Refusal<TServerText::PfxCipher>(what);
    if (!key || !certificate) throw Refusal<TServerText::PfxIncomplete>(what);
    if (X509_check_private_key(certificate, key) != 1) throw Refusal<TServerText::PfxKeyMismatch>(what);
    TOpenedA1 opened;
    opened.Facts = FactsOf(certificate, what);
    opened.CertificatePem = PemOf(certificate);
    // The holder's certificate must stay first, since FactsOfPem reads only the first one. The
    // chain is null when the file brings no other certificates.
    for (int i = 0; chain && i < sk_X509_num(chain); ++i) opened.CertificatePem += PemOf(sk_X509_value(chain, i));
    opened.KeyPem = PemOf(key);
    return opened;
}

TA1Facts FactsOfPem(const std::string& pem, const std::string& what) {
    const TBio in(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    const TCert certificate(PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr));
    ERR_clear_error();
    if (!certificate) throw Refusal<TServerText::FileFailed>("ler o certificado", what, "não é PEM");
    return FactsOf(certificate.get(), what);
}

}  // namespace server
