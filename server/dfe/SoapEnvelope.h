#pragma once
// SOAP 1.2 as the authority's services speak it: the message (distDFeInt,
// envEvento) goes inside <nfeDadosMsg>, in the service's WSDL namespace. The
// distribution wraps it in the operation's element and answers inside
// <Operation>Result of <Operation>Response; the services of layout 4.00
// (NFeRecepcaoEvento4) take <nfeDadosMsg> straight in the Body and answer
// inside <nfeResultMsg>. Either may answer with a Fault.
#include <string>

#include "Xml.h"

namespace server {

// One operation of one of the authority's services.
struct TSoapOperation {
    std::string Service;    // for messages and logs: "NFeDistribuicaoDFe"
    std::string Namespace;  // the WSDL's: "http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe"
    std::string Name;       // "nfeDistDFeInteresse"
    // Layout 4.00's form: <nfeDadosMsg> in the Body, the answer in <nfeResultMsg>.
    bool MessageInBody = false;
    // The SOAP 1.2 action, the Content-Type's action parameter.
    std::string Action() const { return Namespace + "/" + Name; }
};

// The envelope around message (an XML document's text, its declaration
// dropped).
std::string WrapInEnvelope(const TSoapOperation& operation, const std::string& message);

// The message the answer carries, as a document of its own (for its schema):
// fails with EDfeError, MalformedReply for text that is not XML, has a DTD,
// or lacks the envelope's elements, SoapFault for a Fault (its reason named).
TXmlDoc UnwrapReply(const TSoapOperation& operation, const std::string& reply);

// The message inside <nfeDadosMsg> of a request's envelope, for the tests'
// stand-in; nullptr when there is none.
const xmlNode* RequestMessage(const xmlDoc* envelope, const std::string& operationName);
const xmlNode* RequestMessage(const xmlDoc* envelope, const TSoapOperation& operation);

}  // namespace server
