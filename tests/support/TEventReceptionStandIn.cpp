#include "TEventReceptionStandIn.h"

#include "DfeTestDocuments.h"
#include "LotVerification.h"
#include "certs/A1Certificate.h"
#include "dfe/SoapEnvelope.h"
#include "dfe/TEventReceptionClient.h"

namespace {

// An absent value becomes an empty text, so callers can compare and join plain strings.
std::string Text(const xmlNode* parent, std::string_view name) {
    return server::ContentOf(server::ChildElement(parent, name)).value_or("");
}

std::string RetEvento(int environment, const TRegisteredEvent& event, int status, const std::string& reason) {
    // Only these two statuses carry a protocol; a 573, for example, is answered without nProt.
    const bool registered = status == 135 || status == 136;
    return "<retEvento versao=\"1.00\"><infEvento><tpAmb>" + std::to_string(environment) +
           "</tpAmb><verAplic>AN_TESTE</verAplic><cOrgao>91</cOrgao><cStat>" + std::to_string(status) +
           "</cStat><xMotivo>" + reason + "</xMotivo><chNFe>" + event.AccessKey + "</chNFe><tpEvento>" +
           std::to_string(event.EventType) + "</tpEvento><nSeqEvento>" + std::to_string(event.Sequence) +
           "</nSeqEvento><CNPJDest>" + event.AuthorCnpj + "</CNPJDest><dhRegEvento>" + event.RegisteredAt +
           "</dhRegEvento>" + (registered ? "<nProt>" + event.Protocol + "</nProt>" : "") + "</infEvento></retEvento>";
}

// message must declare its own default namespace, or its elements would fall into the one
// nfeResultMsg sets.
std::string Envelope(const std::string& message) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope "
           "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg "
           "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4\">" +
           message + "</nfeResultMsg></soap:Body></soap:Envelope>";
}

}  // namespace

TEventReceptionStandIn::TEventReceptionStandIn(TSoapStandIn& standIn, TDistributionStandIn& distribution,
                                               const server::TSchemaSet& schemas, int environment)
    : schemas_(schemas), environment_(environment), url_(standIn.Url(kPath)) {
    standIn.Serve(kPath, [this](const TStandInRequest& request) { return Answer(request); });
    // Both lambdas capture this, so the object must outlive the requests to either service. Any
    // key answer set on distribution before is replaced.
    distribution.AnswerKeysWith([this](const std::string& key) { return DistributionOf(key); });
}

void TEventReceptionStandIn::Reject(const std::string& accessKey, int status, const std::string& reason) {
    std::lock_guard lock(mutex_);
    // Applies to every later event with this key, whatever its type; a second call for the key
    // replaces the first.
    rejections_[accessKey] = {status, reason};
}

void TEventReceptionStandIn::Omit(const std::string& accessKey) {
    std::lock_guard lock(mutex_);
    // The event is still judged and may be registered; just its retEvento is left out of the
    // answer.
    omitted_.insert(accessKey);
}

void TEventReceptionStandIn::RefuseNextLot(int status, const std::string& reason) {
    std::lock_guard lock(mutex_);
    lotRefusal_ = {status, reason};
}

void TEventReceptionStandIn::HoldNextAnswer() {
    std::lock_guard lock(mutex_);
    // The held lot is still processed, so its events are registered although the client hears
    // nothing; sending them again gives 573.
    holdNext_ = true;
}

std::vector<TRegisteredEvent> TEventReceptionStandIn::Registered() const {
    std::lock_guard lock(mutex_);
    return registered_;
}

std::vector<std::size_t> TEventReceptionStandIn::LotSizes() const {
    std::lock_guard lock(mutex_);
    return lotSizes_;
}

std::vector<std::string> TEventReceptionStandIn::Refusals() const {
    std::lock_guard lock(mutex_);
    return refusals_;
}

// Why the request is refused, or empty; lotXml gets the envEvento's text.
std::string TEventReceptionStandIn::Check(const TStandInRequest& request, std::string& lotXml) const {
    const server::TSoapOperation& operation = server::EventReceptionOperation();
    // The media type must open the header, while the action parameter may stand anywhere in it.
    if (request.ContentType.find("application/soap+xml") != 0 ||
        request.ContentType.find("action=\"" + operation.Action() + "\"") == std::string::npos)
        return "content type " + request.ContentType;
    server::TXmlParse envelope = server::ParseXml(request.Body);
    const xmlNode* message = envelope.Doc ? server::RequestMessage(envelope.Doc.get(), operation) : nullptr;
    if (message == nullptr) return "no nfeDadosMsg in a SOAP 1.2 Body: " + envelope.Error;
    // The lot is read from its own text, as the authority reads it: a copy
    // of the element would carry the envelope's namespaces into what the
    // signatures' canonical form sees.
    const std::size_t from = request.Body.find("<envEvento");
    const std::size_t to = request.Body.rfind("</envEvento>");
    if (from == std::string::npos || to == std::string::npos) return "no envEvento in nfeDadosMsg";
    // to is where the closing tag starts, so the tag's 12 characters are added: from 200 and to
    // 900 give 712 characters.
    lotXml = request.Body.substr(from, to + std::string_view("</envEvento>").size() - from);
    server::TXmlParse lot = server::ParseXml(lotXml);
    if (!lot.Doc) return "envEvento: " + lot.Error;
    // Must come before Answer reads the events: it converts tpEvento and nSeqEvento with stoi,
    // which throws on text that is not a number.
    if (auto invalid = schemas_.Validate(lot.Doc.get(), "envConfRecebto_v1.00.xsd")) return "envEvento: " + *invalid;
    for (const server::TEventSignatureCheck& check : server::VerifyLotSignatures(lotXml))
        if (!check.Holds()) return "signature of " + check.AccessKey + ": " + check.Problem;
    std::string clientCnpj;
    try {
        // An unreadable certificate throws, and the catch turns that into a refusal, so the client
        // still gets a SOAP Fault.
        clientCnpj = server::FactsOfPem(request.ClientCertificatePem, "client").Cnpj;
    } catch (const std::runtime_error& e) {
        return std::string("client certificate: ") + e.what();
    }
    for (const xmlNode* event = server::ChildElement(xmlDocGetRootElement(lot.Doc.get()), "evento"); event;
         event = xmlNextElementSibling(const_cast<xmlNode*>(event))) {
        const xmlNode* info = server::ChildElement(event, "infEvento");
        // The first eight digits of a CNPJ name the company and the rest the branch, so one
        // certificate serves all branches: 12345678000190 and 12345678000271 match.
        if (Text(info, "CNPJ").substr(0, 8) != clientCnpj.substr(0, 8))
            return "author " + Text(info, "CNPJ") + " is not the client certificate's " + clientCnpj;
        if (Text(info, "tpAmb") != std::to_string(environment_) || Text(info, "cOrgao") != "91")
            return "tpAmb or cOrgao of " + Text(info, "chNFe");
    }
    return {};
}

TStandInReply TEventReceptionStandIn::Answer(const TStandInRequest& request) {
    std::string lotXml;
    const std::string refusal = Check(request, lotXml);
    // Taken after Check, so that parsing and signature verification do not keep the test's calls
    // waiting.
    std::lock_guard lock(mutex_);
    // Each request adds one entry, empty when accepted, so the positions follow the order in which
    // requests were recorded.
    refusals_.push_back(refusal);
    if (!refusal.empty()) return {TStandInReply::TKind::Whole, 400, SoapFault("Sender", refusal)};
    server::TXmlParse lot = server::ParseXml(lotXml);
    const xmlNode* root = xmlDocGetRootElement(lot.Doc.get());
    const std::string lotId = Text(root, "idLote");
    // Counted before the lot refusal below, so a lot refused as a whole still shows in LotSizes; a
    // request that Check refused does not.
    lotSizes_.push_back(0);
    for (const xmlNode* event = server::ChildElement(root, "evento"); event;
         event = xmlNextElementSibling(const_cast<xmlNode*>(event)))
        ++lotSizes_.back();
    std::string header = "<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><idLote>" + lotId +
                         "</idLote><tpAmb>" + std::to_string(environment_) +
                         "</tpAmb><verAplic>AN_TESTE</verAplic><cOrgao>91</cOrgao>";
    // Returns before any event is looked at: nothing is registered, and a pending HoldNextAnswer
    // waits for the next lot.
    if (lotRefusal_) {
        const auto [status, reason] = *lotRefusal_;
        lotRefusal_.reset();
        return {TStandInReply::TKind::Whole, 200,
                Envelope(header + "<cStat>" + std::to_string(status) + "</cStat><xMotivo>" + reason +
                         "</xMotivo></retEnvEvento>")};
    }
    std::string events;
    for (const xmlNode* event = server::ChildElement(root, "evento"); event;
         event = xmlNextElementSibling(const_cast<xmlNode*>(event))) {
        const xmlNode* info = server::ChildElement(event, "infEvento");
        TRegisteredEvent seen{Text(info, "chNFe"),
                              std::stoi(Text(info, "tpEvento")),
                              std::stoi(Text(info, "nSeqEvento")),
                              Text(info, "CNPJ"),
                              "",
                              "2027-01-04T10:30:07-03:00"};
        int status = 135;
        std::string reason = "Evento registrado e vinculado a NF-e";
        // A scripted rejection goes before the duplicate check, so its status is given even for an
        // event already registered.
        if (auto rejection = rejections_.find(seen.AccessKey); rejection != rejections_.end()) {
            std::tie(status, reason) = rejection->second;
        } else {
            // A duplicate has the same key, type and sequence. registered_ grows inside this loop,
            // so a repeat within one lot is caught as well.
            for (const TRegisteredEvent& before : registered_)
                if (before.AccessKey == seen.AccessKey && before.EventType == seen.EventType &&
                    before.Sequence == seen.Sequence)
                    std::tie(status, reason) = std::pair<int, std::string>(573, "Rejeição: Duplicidade de evento");
        }
        if (status == 135 || status == 136) {
            // The size is read before push_back, which keeps protocols distinct: the first is
            // 891270000010000, the second 891270000010001.
            seen.Protocol = "8912700000" + std::to_string(10000 + registered_.size());
            registered_.push_back(seen);
        }
        if (!omitted_.count(seen.AccessKey)) events += RetEvento(environment_, seen, status, reason);
    }
    // Comes after the loop on purpose of order: by now the events are in registered_.
    if (holdNext_) {
        holdNext_ = false;
        return {TStandInReply::TKind::NeverAnswer, 200, ""};
    }
    // 128 speaks for the lot alone; single events inside it may still carry a rejection.
    return {TStandInReply::TKind::Whole, 200,
            Envelope(header + "<cStat>128</cStat><xMotivo>Lote de evento processado</xMotivo>" + events +
                     "</retEnvEvento>")};
}

std::string TEventReceptionStandIn::DistributionOf(const std::string& accessKey) const {
    std::lock_guard lock(mutex_);
    std::vector<server::TDocZip> documents;
    for (const TRegisteredEvent& event : registered_)
        if (event.AccessKey == accessKey)
            documents.push_back(DocZipOf(documents.size() + 1, "resEvento_v1.01.xsd",
                                         ResEventoXml({event.AccessKey, event.EventType, event.AuthorCnpj,
                                                       event.RegisteredAt, event.Protocol})));
    if (documents.empty()) return DistributionAnswer(137, "Nenhum documento localizado", 0, 0);
    return DistributionAnswer(138, "Documento localizado", documents.size(), documents.size(), documents);
}
