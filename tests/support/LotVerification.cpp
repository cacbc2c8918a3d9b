/*
 * Checks a lot in two passes over its events. The first registers each infEvento's Id in the
 * document and refuses repeated ones; the second verifies the signatures of the events still
 * without a problem and compares the signer's CNPJ with the author's. A fault in one event becomes
 * the text in its own check and leaves the others to be judged, while a lot that cannot be
 * examined at all throws. The helpers above the public function read the CNPJ out of the
 * certificate.
 */
#include "LotVerification.h"

#include <openssl/asn1.h>
#include <openssl/objects.h>
#include <openssl/x509v3.h>
#include <xmlsec/crypto.h>
#include <xmlsec/keysmngr.h>
#include <xmlsec/openssl/app.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/xmldsig.h>

#include <algorithm>
#include <memory>

#include "manifest/ManifestMessages.h"
#include "manifest/XmlDocument.h"
#include "manifest/XmlSecurity.h"

namespace server {

namespace {

constexpr const char* kCnpjOid = "2.16.76.1.3.3";

// Tests the form only, 14 ASCII digits; the check digits are not computed.
bool IsCnpj(std::string_view text) {
    return text.size() == 14 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The value of an otherName may come in one of several string types, so three are accepted and any
// other gives an empty text. The bytes are copied by their length, so the result outlives the
// names it was read from.
std::string AsnText(const ASN1_TYPE* value) {
    if (!value) return {};
    const ASN1_STRING* text = nullptr;
    if (value->type == V_ASN1_OCTET_STRING) text = value->value.octet_string;
    if (value->type == V_ASN1_PRINTABLESTRING) text = value->value.printablestring;
    if (value->type == V_ASN1_UTF8STRING) text = value->value.utf8string;
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(text)),
                       static_cast<std::size_t>(ASN1_STRING_length(text)));
}

// A certificate without the extension gives null names, which the loop condition covers. The
// search stops at the first entry that has both this OID and a well-formed CNPJ; an entry with the
// OID but another content is passed over.
std::string CnpjInAltName(X509* certificate) {
    auto* names = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr));
    std::string cnpj;
    // The 1 makes OpenSSL read the text as a dotted number only, never as a name.
    ASN1_OBJECT* oid = OBJ_txt2obj(kCnpjOid, 1);
    for (int i = 0; names && i < sk_GENERAL_NAME_num(names) && cnpj.empty(); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(names, i);
        if (name->type == GEN_OTHERNAME && OBJ_cmp(name->d.otherName->type_id, oid) == 0) {
            const std::string value = AsnText(name->d.otherName->value);
            if (IsCnpj(value)) cnpj = value;
        }
    }
    ASN1_OBJECT_free(oid);
    GENERAL_NAMES_free(names);
    return cnpj;
}

std::string CnpjInCommonName(X509* certificate) {
    char name[256] = {};
    if (X509_NAME_get_text_by_NID(X509_get_subject_name(certificate), NID_commonName, name, sizeof name) <= 0)
        return {};
    const std::string_view text(name);
    // The last colon counts, since the name itself may hold one: "A:B:11222333000181" gives
    // 11222333000181. Without a colon the tail is empty and IsCnpj refuses it.
    const std::size_t colon = text.rfind(':');
    const std::string_view tail = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
    return IsCnpj(tail) ? std::string(tail) : std::string();
}

std::string SubjectOf(X509* certificate) {
    char line[512] = {};
    X509_NAME_oneline(X509_get_subject_name(certificate), line, sizeof line);
    return line;
}

struct TKeysManagerFree {
    void operator()(xmlSecKeysMngr* manager) const { xmlSecKeysMngrDestroy(manager); }
};
struct TDSigContextFree {
    void operator()(xmlSecDSigCtx* context) const { xmlSecDSigCtxDestroy(context); }
};

// context limited to what the authority's signatures use: the schema's
// algorithms, a reference inside the document, the key from the X509Data's
// certificate (whose chain is not judged here). Nothing is fetched.
bool Restricted(xmlSecDSigCtx* context) {
    context->enabledReferenceUris = xmlSecTransformUriTypeSameDocument;
    context->keyInfoReadCtx.flags |= XMLSEC_KEYINFO_FLAGS_X509DATA_DONT_VERIFY_CERTS;
    // xmlsec reads an empty list as everything allowed, so each addition here is what narrows it.
    // If one fails the result is false, and the caller must not verify with that context.
    return xmlSecDSigCtxEnableSignatureTransform(context, xmlSecTransformInclC14NId) == 0 &&
           xmlSecDSigCtxEnableSignatureTransform(context, xmlSecTransformRsaSha1Id) == 0 &&
           xmlSecDSigCtxEnableReferenceTransform(context, xmlSecTransformEnvelopedId) == 0 &&
           xmlSecDSigCtxEnableReferenceTransform(context, xmlSecTransformInclC14NId) == 0 &&
           xmlSecDSigCtxEnableReferenceTransform(context, xmlSecTransformSha1Id) == 0 &&
           xmlSecPtrListAdd(&context->keyInfoReadCtx.enabledKeyData, (void*)xmlSecOpenSSLKeyDataX509Id) == 0;
}

// Why event's signature does not hold; empty when it does.
std::string ProblemOf(xmlSecKeysMngr* manager, xmlNode* event, const std::string& accessKey) {
    xmlNode* info = ChildElement(event, "infEvento");
    xmlNode* signature = ChildElement(event, "Signature", kXmlDsigNamespace);
    if (!info || !signature) return Message<TManifestText::SignatureMissing>(accessKey);
    const std::string id = AttributeText(info, "Id");
    const xmlNode* reference = FindElement(signature->children, "Reference", kXmlDsigNamespace);
    const std::string uri = reference ? AttributeText(reference, "URI") : std::string();
    // Compared before any cryptography: a signature over some other element could verify and still
    // say nothing about this infEvento.
    if (uri != "#" + id) return Message<TManifestText::SignatureReference>(accessKey, uri, id);

    // A context holds the state and result of one verification, so each event gets its own.
    std::unique_ptr<xmlSecDSigCtx, TDSigContextFree> context(xmlSecDSigCtxCreate(manager));
    if (!context || !Restricted(context.get()))
        return Message<TManifestText::SignatureInvalid>(accessKey, std::string("sem memória para verificar"));
    // A negative result means the signature could not be processed at all. One that was processed
    // but does not match returns normally and shows only in the status, hence the second test.
    if (xmlSecDSigCtxVerify(context.get(), signature) < 0)
        return Message<TManifestText::SignatureInvalid>(
            accessKey, std::string("assinatura ilegível, com algoritmos que o schema não admite ou sem certificado"));
    if (context->status != xmlSecDSigStatusSucceeded)
        return Message<TManifestText::SignatureInvalid>(accessKey, std::string("o conteúdo não é o que foi assinado"));
    // The certificate belongs to the key held by the context, so it is not freed here and must not
    // be used after the context is gone.
    X509* certificate =
        context->signKey
            ? xmlSecOpenSSLKeyDataX509GetKeyCert(xmlSecKeyGetData(context->signKey, xmlSecOpenSSLKeyDataX509Id))
            : nullptr;
    if (!certificate) return Message<TManifestText::SignatureInvalid>(accessKey, std::string("sem certificado"));
    std::string signer = CnpjInAltName(certificate);
    // The common name is asked only when the alternative name yields no CNPJ.
    if (signer.empty()) signer = CnpjInCommonName(certificate);
    if (signer.empty()) return Message<TManifestText::SignerWithoutCnpj>(accessKey, SubjectOf(certificate));
    const std::string author = ChildText(info, "CNPJ");
    // Only the first 8 digits must agree, so one establishment may sign for another of the same
    // company: 11222333000262 fits author 11222333000181. The length test comes first so that an
    // absent or short author is refused and not compared.
    if (author.size() != 14 || author.compare(0, 8, signer, 0, 8) != 0)
        return Message<TManifestText::SignerNotAuthor>(accessKey, author, signer);
    return {};
}

}  // namespace

std::vector<TEventSignatureCheck> VerifyLotSignatures(std::string_view lotXml) {
    EnsureXmlSecurity();
    TXmlDoc doc = ParseXml(lotXml, "o lote");
    std::vector<xmlNode*> events;
    // Goes along the siblings of the first evento; IsElement leaves out the text nodes and other
    // elements between them. The pointers belong to doc, which has to live until the checks are
    // done.
    for (xmlNode* node = FindElement(xmlDocGetRootElement(doc.get()), "evento"); node; node = node->next)
        if (IsElement(node, "evento")) events.push_back(node);
    if (events.empty()) throw Refusal<TManifestText::LotWithoutEvents>();

    std::unique_ptr<xmlSecKeysMngr, TKeysManagerFree> manager(xmlSecKeysMngrCreate());
    if (!manager || xmlSecOpenSSLAppDefaultKeysMngrInit(manager.get()) < 0)
        throw Refusal<TManifestText::XmlSecurityStart>(std::string("xmlSecOpenSSLAppDefaultKeysMngrInit"));
    // An Id met again is the first event's: the later one is refused.
    std::vector<TEventSignatureCheck> checks;
    for (xmlNode* event : events) {
        xmlNode* info = ChildElement(event, "infEvento");
        const std::string accessKey = ChildText(info, "chNFe");
        xmlAttr* id = info ? xmlHasProp(info, reinterpret_cast<const xmlChar*>("Id")) : nullptr;
        // The reference "#..." is resolved through the document's table of IDs, and without a DTD
        // the parser does not know that Id is one, so it is registered by hand. xmlAddID returns
        // null when the value is already taken.
        const bool unique = id && xmlAddID(nullptr, doc.get(), id->children ? id->children->content : nullptr, id);
        checks.push_back({accessKey, unique
                                         ? std::string()
                                         : Message<TManifestText::EventIdTwice>(AttributeText(info, "Id"), accessKey)});
    }
    // A pass of its own, so that every Id is settled before the first reference is resolved.
    // Events refused above keep their problem and are not verified.
    for (std::size_t i = 0; i < events.size(); ++i)
        if (checks[i].Holds()) checks[i].Problem = ProblemOf(manager.get(), events[i], checks[i].AccessKey);
    return checks;
}

}  // namespace server
