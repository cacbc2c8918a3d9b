/*
 * Asks the distribution service for documents and turns its reply into a TDistributionAnswer.
 * AfterNsu and OfKey differ only in the query element they pass to Request; Ask then validates,
 * wraps and posts the message and gives the reply to ReadAnswer. The settings, the transport and
 * the schemas are held by reference, so they must outlive the client.
 */
#include "TDistributionClient.h"

#include <charconv>

#include "DfeMessages.h"
#include "EDfeError.h"
#include "Xml.h"

namespace server {
namespace {

constexpr const char* kRequestSchema = "distDFeInt_v1.01.xsd";
constexpr const char* kAnswerSchema = "retDistDFeInt_v1.01.xsd";

// Text from a setting or a caller that goes inside an element: escaped, so
// that it can only ever be a value the schema then judges.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// Reads the leading digits: "000000000000123" gives 123. Absent text, text that does not start
// with a digit and a number too large for 64 bits all give 0, so a caller cannot tell these from a
// real zero.
std::uint64_t NumberOf(const std::optional<std::string>& text) {
    std::uint64_t value = 0;
    if (text) std::from_chars(text->data(), text->data() + text->size(), value);
    return value;
}

}  // namespace

// MessageInBody is left at its default of false, which selects the form with the operation's own
// element around the message.
const TSoapOperation& DistributionOperation() {
    static const TSoapOperation operation{
        "NFeDistribuicaoDFe", "http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe", "nfeDistDFeInteresse"};
    return operation;
}

// Pads with zeros on the left: 123 becomes "000000000000123". A number of more than 15 digits is
// written whole, and testing the length first keeps the unsigned subtraction from wrapping round.
std::string NsuText(std::uint64_t nsu) {
    std::string digits = std::to_string(nsu);
    return std::string(digits.size() < 15 ? 15 - digits.size() : 0, '0') + digits;
}

TDistributionClient::TDistributionClient(const TDfeSettings& settings, TSoapTransport& transport,
                                         const TSchemaSet& schemas)
    : settings_(settings), transport_(transport), schemas_(schemas) {}

// query goes in as markup, unescaped, so whoever builds it must escape the values inside it, as
// OfKey does with the access key. NsuText yields digits only and needs no escaping.
std::string TDistributionClient::Request(const std::string& cnpj, const std::string& query) const {
    return "<distDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><tpAmb>" +
           EnvironmentDigit(settings_.Environment) + "</tpAmb><cUFAutor>" + Escaped(settings_.UfAutor) +
           "</cUFAutor><CNPJ>" + Escaped(cnpj) + "</CNPJ>" + query + "</distDFeInt>";
}

TDistributionAnswer TDistributionClient::AfterNsu(const TClientCredential& credential, const std::string& cnpj,
                                                  std::uint64_t lastNsu) {
    return Ask(credential, Request(cnpj, "<distNSU><ultNSU>" + NsuText(lastNsu) + "</ultNSU></distNSU>"));
}

TDistributionAnswer TDistributionClient::OfKey(const TClientCredential& credential, const std::string& cnpj,
                                               const std::string& accessKey) {
    return Ask(credential, Request(cnpj, "<consChNFe><chNFe>" + Escaped(accessKey) + "</chNFe></consChNFe>"));
}

TDistributionAnswer TDistributionClient::Ask(const TClientCredential& credential, const std::string& request) {
    const TSoapOperation& operation = DistributionOperation();
    TXmlParse parsed = ParseXml(request);
    // invalid holds the parser's error or the schema's finding, and is empty only when the text
    // both parsed and passed. Either one stops the request before Post is reached.
    std::optional<std::string> invalid =
        parsed.Doc ? schemas_.Validate(parsed.Doc.get(), kRequestSchema) : std::optional<std::string>(parsed.Error);
    if (invalid)
        throw EDfeError(EDfeFailure::RequestInvalid,
                        Message<TDfeText::RequestInvalid>(operation.Service, kRequestSchema, *invalid));
    return ReadAnswer(transport_.Post(operation, DistributionUrlOf(settings_), WrapInEnvelope(operation, request),
                                      credential));
}

TDistributionAnswer TDistributionClient::ReadAnswer(const std::string& envelope) const {
    const TSoapOperation& operation = DistributionOperation();
    TXmlDoc message = UnwrapReply(operation, envelope);
    // Nothing is read from the message until it has passed the schema, so the empty and zero
    // defaults below are not the means of catching a malformed answer.
    if (auto invalid = schemas_.Validate(message.get(), kAnswerSchema))
        throw EDfeError(EDfeFailure::MalformedReply,
                        Message<TDfeText::ReplyInvalid>(operation.Service, kAnswerSchema, *invalid));
    // root and the nodes found from it belong to message and are valid only while it lives; the
    // answer takes strings and numbers, no node pointers.
    const xmlNode* root = xmlDocGetRootElement(message.get());
    // An answer of the other environment (an address of production with
    // tpAmb 2, say) must never be stored as this one's.
    const std::string environment = ContentOf(ChildElement(root, "tpAmb")).value_or("");
    if (environment != EnvironmentDigit(settings_.Environment))
        throw EDfeError(EDfeFailure::MalformedReply,
                        Message<TDfeText::ReplyEnvironment>(operation.Service, environment,
                                                            EnvironmentDigit(settings_.Environment)));
    TDistributionAnswer answer;
    answer.Status = static_cast<int>(NumberOf(ContentOf(ChildElement(root, "cStat"))));
    answer.Reason = ContentOf(ChildElement(root, "xMotivo")).value_or("");
    answer.LastNsu = NumberOf(ContentOf(ChildElement(root, "ultNSU")));
    answer.MaxNsu = NumberOf(ContentOf(ChildElement(root, "maxNSU")));
    // The lot may be absent, as when there is nothing to deliver; Documents then stays empty.
    if (const xmlNode* lot = ChildElement(root, "loteDistDFeInt")) {
        for (const xmlNode* zip = lot->children; zip != nullptr; zip = zip->next) {
            // The children can include text nodes, such as line breaks between elements, which are
            // passed over.
            if (!HasLocalName(zip, "docZip")) continue;
            answer.Documents.push_back({NumberOf(AttributeOf(zip, "NSU")), AttributeOf(zip, "schema").value_or(""),
                                        ContentOf(zip).value_or("")});
        }
    }
    return answer;
}

}  // namespace server
