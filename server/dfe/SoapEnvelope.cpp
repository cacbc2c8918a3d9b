/*
 * Builds the SOAP 1.2 envelope around a request and takes the message back out of a reply or a
 * request. MessageInBody chooses between two layouts: the message element directly in Body, or
 * inside an element named after the operation. Wrapping and both ways of unwrapping must agree on
 * that choice. UnwrapReply throws EDfeError for a reply it cannot use, while RequestMessage
 * answers null.
 */
#include "SoapEnvelope.h"

#include "DfeMessages.h"
#include "EDfeError.h"

namespace server {
namespace {

// Being noreturn, it ends UnwrapReply's checks, so the lines after each may rely on what was
// checked.
[[noreturn]] void Malformed(const std::string& text) { throw EDfeError(EDfeFailure::MalformedReply, text); }

// XML allows a declaration only at the very start of a document, so one left inside the envelope
// would make it ill-formed.
std::string WithoutDeclaration(const std::string& xml) {
    if (xml.rfind("<?xml", 0) != 0) return xml;
    const std::size_t end = xml.find("?>");
    // With no closing "?>" nothing is cut.
    std::size_t start = end == std::string::npos ? 0 : end + 2;
    while (start < xml.size() && (xml[start] == '\n' || xml[start] == '\r')) ++start;
    return xml.substr(start);
}

}  // namespace

// The message goes in as markup, without escaping, so it must already be a well-formed element.
std::string WrapInEnvelope(const TSoapOperation& operation, const std::string& message) {
    if (operation.MessageInBody)
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
               "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
               "<soap12:Body><nfeDadosMsg xmlns=\"" +
               operation.Namespace + "\">" + WithoutDeclaration(message) +
               "</nfeDadosMsg></soap12:Body></soap12:Envelope>";
    // The namespace sits on the operation's element here, and nfeDadosMsg inherits it.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
           "<soap12:Body><" +
           operation.Name + " xmlns=\"" + operation.Namespace + "\"><nfeDadosMsg>" + WithoutDeclaration(message) +
           "</nfeDadosMsg></" + operation.Name + "></soap12:Body></soap12:Envelope>";
}

TXmlDoc UnwrapReply(const TSoapOperation& operation, const std::string& reply) {
    TXmlParse parsed = ParseXml(reply);
    if (!parsed.Doc) Malformed(Message<TDfeText::NotXml>(operation.Service, parsed.Error));
    if (parsed.HasDtd) Malformed(Message<TDfeText::ReplyWithDtd>(operation.Service));
    const xmlNode* envelope = xmlDocGetRootElement(parsed.Doc.get());
    if (!HasLocalName(envelope, "Envelope"))
        Malformed(Message<TDfeText::ReplyShape>(operation.Service, "o envelope SOAP (Envelope)"));
    const xmlNode* body = ChildElement(envelope, "Body");
    if (body == nullptr) Malformed(Message<TDfeText::ReplyShape>(operation.Service, "o corpo SOAP (Body)"));
    // Looked for before the result, so that the service's own reason is reported instead of a
    // missing element.
    if (const xmlNode* fault = ChildElement(body, "Fault")) {
        const std::optional<std::string> reason = ContentOf(PathElement(fault, {"Reason", "Text"}));
        const std::optional<std::string> code = ContentOf(PathElement(fault, {"Code", "Value"}));
        throw EDfeError(EDfeFailure::SoapFault,
                        Message<TDfeText::SoapFault>(operation.Service,
                                                     reason.value_or("sem motivo") +
                                                         (code ? " (" + *code + ")" : std::string())));
    }
    // For a Name of nfeDistDFeInteresse the path is nfeDistDFeInteresseResponse, then
    // nfeDistDFeInteresseResult.
    const std::string resultName = operation.MessageInBody ? "nfeResultMsg" : operation.Name + "Result";
    const xmlNode* result = operation.MessageInBody ? ChildElement(body, resultName)
                                                    : PathElement(body, {operation.Name + "Response", resultName});
    const xmlNode* message = FirstChildElement(result);
    // Covers both a missing result element and one with no element inside.
    if (message == nullptr) Malformed(Message<TDfeText::ReplyShape>(operation.Service, resultName));
    // The node belongs to parsed.Doc, which is freed on return, so the caller gets a document of
    // its own.
    return CopyAsDocument(message);
}

// The node returned still belongs to envelope and is valid only as long as it is. Null means the
// envelope or a step of the path is absent.
const xmlNode* RequestMessage(const xmlDoc* envelope, const std::string& operationName) {
    const xmlNode* root = xmlDocGetRootElement(envelope);
    if (!HasLocalName(root, "Envelope")) return nullptr;
    return FirstChildElement(PathElement(root, {"Body", operationName, "nfeDadosMsg"}));
}

// Undoes either layout of WrapInEnvelope; the overload by name knows only the one with the
// operation's element.
const xmlNode* RequestMessage(const xmlDoc* envelope, const TSoapOperation& operation) {
    if (!operation.MessageInBody) return RequestMessage(envelope, operation.Name);
    const xmlNode* root = xmlDocGetRootElement(envelope);
    if (!HasLocalName(root, "Envelope")) return nullptr;
    return FirstChildElement(PathElement(root, {"Body", "nfeDadosMsg"}));
}

}  // namespace server
