/*
 * Wraps a lot in the operation's SOAP envelope, posts it through the transport and unwraps the
 * reply, which goes back to the caller only once the answer schema accepts it. Settings, transport
 * and schemas are held by reference, so they must outlive the client.
 */
#include "TEventReceptionClient.h"

#include "DfeMessages.h"
#include "EDfeError.h"

namespace server {
namespace {

constexpr const char* kAnswerSchema = "retEnvConfRecebto_v1.00.xsd";

}  // namespace

const TSoapOperation& EventReceptionOperation() {
    static const TSoapOperation operation{
        "NFeRecepcaoEvento4", "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4", "nfeRecepcaoEvento", true};
    return operation;
}

TEventReceptionClient::TEventReceptionClient(const TDfeSettings& settings, TSoapTransport& transport,
                                             const TSchemaSet& schemas)
    : settings_(settings), transport_(transport), schemas_(schemas) {}

std::string TEventReceptionClient::SendLot(const TClientCredential& credential, const std::string& lotXml) {
    const TSoapOperation& operation = EventReceptionOperation();
    const std::string reply =
        transport_.Post(operation, EventReceptionUrlOf(settings_), WrapInEnvelope(operation, lotXml), credential);
    TXmlDoc answer = UnwrapReply(operation, reply);
    if (auto invalid = schemas_.Validate(answer.get(), kAnswerSchema))
        throw EDfeError(EDfeFailure::MalformedReply,
                        Message<TDfeText::ReplyInvalid>(operation.Service, kAnswerSchema, *invalid));
    // This is the parsed document written out again as UTF-8, not the reply's own bytes.
    return XmlText(answer.get());
}

}  // namespace server
