#include "TEventSigner.h"

#include <openssl/evp.h>
#include <openssl/x509.h>
#include <xmlsec/crypto.h>
#include <xmlsec/openssl/app.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>

#include "ManifestMessages.h"
#include "XmlDocument.h"
#include "XmlSecurity.h"

namespace server {

namespace {

const xmlSecByte* Bytes(const std::string& text) { return reinterpret_cast<const xmlSecByte*>(text.data()); }

bool KeyIsCertificates(xmlSecKeyPtr key) {
    // The certificate loaded beside the key is the first of the key's X509
    // data (not yet its "key certificate", which verification sets).
    xmlSecKeyDataPtr x509 = xmlSecKeyGetData(key, xmlSecOpenSSLKeyDataX509Id);
    X509* certificate = x509 ? xmlSecOpenSSLKeyDataX509GetCert(x509, 0) : nullptr;
    EVP_PKEY* own = xmlSecOpenSSLEvpKeyDataGetEvp(xmlSecKeyGetValue(key));
    return certificate && own && EVP_PKEY_eq(X509_get0_pubkey(certificate), own) == 1;
}

// The context borrows the signer's key: it is handed back before the
// context goes, so that destroying the context leaves the key alone.
// Duplicating the key for each signature instead would copy its certificate
// through OpenSSL's decoders, which cost about as much as the RSA signature.
struct TDSigContextFree {
    void operator()(xmlSecDSigCtx* context) const {
        context->signKey = nullptr;
        xmlSecDSigCtxDestroy(context);
    }
};

}  // namespace

TEventSigner::TEventSigner(const TClientCredential& credential) : subject_(credential.Subject) {
    EnsureXmlSecurity();
    key_ = xmlSecOpenSSLAppKeyLoadMemory(Bytes(credential.KeyPem), static_cast<xmlSecSize>(credential.KeyPem.size()),
                                         xmlSecKeyDataFormatPem, nullptr, nullptr, nullptr);
    if (!key_) throw Refusal<TManifestText::CredentialKey>(subject_);
    if (xmlSecOpenSSLAppKeyCertLoadMemory(key_, Bytes(credential.CertificatePem),
                                          static_cast<xmlSecSize>(credential.CertificatePem.size()),
                                          xmlSecKeyDataFormatPem) < 0) {
        xmlSecKeyDestroy(key_);
        throw Refusal<TManifestText::CredentialCertificate>(subject_);
    }
    if (!KeyIsCertificates(key_)) {
        xmlSecKeyDestroy(key_);
        throw Refusal<TManifestText::KeyNotOfCertificate>(subject_);
    }
}

TEventSigner::~TEventSigner() { xmlSecKeyDestroy(key_); }

void TEventSigner::Sign(xmlNode* event) const {
    xmlNode* info = ChildElement(event, "infEvento");
    const std::string accessKey = ChildText(info, "chNFe");
    const std::string uri = "#" + AttributeText(info, "Id");
    xmlNode* signature =
        xmlSecTmplSignatureCreate(event->doc, xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
    bool built = signature && xmlAddChild(event, signature);
    if (built) {
        xmlNode* reference = xmlSecTmplSignatureAddReference(signature, xmlSecTransformSha1Id, nullptr,
                                                             reinterpret_cast<const xmlChar*>(uri.c_str()), nullptr);
        xmlNode* keyInfo = xmlSecTmplSignatureEnsureKeyInfo(signature, nullptr);
        xmlNode* x509 = keyInfo ? xmlSecTmplKeyInfoAddX509Data(keyInfo) : nullptr;
        built = reference && xmlSecTmplReferenceAddTransform(reference, xmlSecTransformEnvelopedId) &&
                xmlSecTmplReferenceAddTransform(reference, xmlSecTransformInclC14NId) && x509 &&
                xmlSecTmplX509DataAddCertificate(x509);
    }
    std::unique_ptr<xmlSecDSigCtx, TDSigContextFree> context(built ? xmlSecDSigCtxCreate(nullptr) : nullptr);
    if (context) context->signKey = key_;
    if (!context || xmlSecDSigCtxSign(context.get(), signature) < 0)
        throw Refusal<TManifestText::SigningFailed>(accessKey, subject_);
}

}  // namespace server
