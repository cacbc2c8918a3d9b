#include "TDistributionStandIn.h"

#include <charconv>

#include "DfeTestDocuments.h"
#include "dfe/SoapEnvelope.h"
#include "dfe/TDistributionClient.h"

TDistributionStandIn::TDistributionStandIn(TSoapStandIn& standIn, const server::TSchemaSet& schemas, int environment)
    : schemas_(schemas), environment_(environment), url_(standIn.Url(kPath)) {
    standIn.Serve(kPath, [this](const TStandInRequest& request) { return Answer(request); });
}

void TDistributionStandIn::Queue(TStandInReply reply) {
    std::lock_guard lock(mutex_);
    script_.push_back(std::move(reply));
}

void TDistributionStandIn::AnswerKeysWith(std::function<std::string(const std::string& accessKey)> answer) {
    std::lock_guard lock(mutex_);
    keyAnswer_ = std::move(answer);
}

std::vector<TDistributionAsk> TDistributionStandIn::Asks() const {
    std::lock_guard lock(mutex_);
    return asks_;
}

bool TDistributionStandIn::WaitForAsks(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    // The condition is tested before waiting, so asks recorded earlier count; the wait releases
    // mutex_ so that Answer can add more.
    return asked_.wait_for(lock, limit, [&] { return asks_.size() >= count; });
}

TStandInReply TDistributionStandIn::Answer(const TStandInRequest& request) {
    const server::TSoapOperation& operation = server::DistributionOperation();
    TDistributionAsk ask;
    server::TXmlParse envelope = server::ParseXml(request.Body);
    // A body that is not XML leaves message null, and the refusal below then carries the parser's
    // error.
    const xmlNode* message = envelope.Doc ? server::RequestMessage(envelope.Doc.get(), operation.Name) : nullptr;
    if (request.ContentType.find("application/soap+xml") != 0 ||
        request.ContentType.find("action=\"" + operation.Action() + "\"") == std::string::npos)
        ask.Refusal = "content type " + request.ContentType;
    else if (message == nullptr)
        ask.Refusal = "no SOAP 1.2 envelope of " + operation.Name + ": " + envelope.Error;
    else if (const xmlNs* ns = xmlDocGetRootElement(envelope.Doc.get())->ns;
             ns == nullptr ||
             std::string(reinterpret_cast<const char*>(ns->href)) != "http://www.w3.org/2003/05/soap-envelope")
        ask.Refusal = "not SOAP 1.2's envelope";
    else {
        server::TXmlDoc doc = server::CopyAsDocument(message);
        if (auto invalid = schemas_.Validate(doc.get(), "distDFeInt_v1.01.xsd"))
            ask.Refusal = "distDFeInt: " + *invalid;
        const xmlNode* root = xmlDocGetRootElement(doc.get());
        // Skipped after a schema error, so that the first reason stands. The fields below are read
        // even from a refused message.
        if (ask.Refusal.empty() &&
            server::ContentOf(server::ChildElement(root, "tpAmb")).value_or("") != std::to_string(environment_))
            ask.Refusal = "tpAmb is not " + std::to_string(environment_);
        ask.Cnpj = server::ContentOf(server::ChildElement(root, "CNPJ")).value_or("");
        if (auto nsu = server::ContentOf(server::PathElement(root, {"distNSU", "ultNSU"}))) {
            std::uint64_t value = 0;
            // Leading zeros drop out: "000000000000123" gives 123.
            std::from_chars(nsu->data(), nsu->data() + nsu->size(), value);
            ask.AfterNsu = value;
        }
        ask.AccessKey = server::ContentOf(server::PathElement(root, {"consChNFe", "chNFe"}));
    }
    std::lock_guard lock(mutex_);
    // Recorded before the reply is chosen, so refused requests count in WaitForAsks too.
    asks_.push_back(ask);
    asked_.notify_all();
    if (!ask.Refusal.empty()) return {TStandInReply::TKind::Whole, 400, SoapFault("Sender", ask.Refusal)};
    // Runs with mutex_ held, so the function must not call back into this object. The script is
    // left as it was.
    if (ask.AccessKey && keyAnswer_) return {TStandInReply::TKind::Whole, 200, keyAnswer_(*ask.AccessKey)};
    if (script_.empty())
        return {TStandInReply::TKind::Whole, 200, DistributionAnswer(137, "Nenhum documento localizado", 0, 0)};
    TStandInReply reply = std::move(script_.front());
    script_.pop_front();
    return reply;
}
