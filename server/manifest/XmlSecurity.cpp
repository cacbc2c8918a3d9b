/*
 * Starts libxml2 and xmlsec for the process and remembers how that went. EnsureXmlSecurity must
 * come before any use of xmlsec, as in the constructor of TEventSigner.
 */
#include "XmlSecurity.h"

#include <libxml/parser.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/xmlsec.h>

#include <mutex>
#include <string>

#include "ManifestMessages.h"

namespace server {

namespace {

// The step that failed; empty when the library started.
std::string Start() {
    xmlInitParser();
    if (xmlSecInit() < 0) return "xmlSecInit";
    // Returns 1 only for a matching library; 0 and negative values both mean failure.
    if (xmlSecCheckVersion() != 1) return "xmlSecCheckVersion";
    xmlSecErrorsDefaultCallbackEnableOutput(0);
    if (xmlSecCryptoAppInit(nullptr) < 0) return "xmlSecCryptoAppInit";
    if (xmlSecCryptoInit() < 0) return "xmlSecCryptoInit";
    return {};
}

}  // namespace

void EnsureXmlSecurity() {
    static std::once_flag once;
    static std::string failedStep;
    // Start returns its failure instead of throwing, since call_once would run it again after an
    // exception.
    std::call_once(once, [] { failedStep = Start(); });
    if (!failedStep.empty()) throw Refusal<TManifestText::XmlSecurityStart>(failedStep);
}

}  // namespace server
