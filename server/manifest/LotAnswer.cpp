/*
 * Reads the authority's reply into plain values and later joins one event's reply to the event
 * that was sent. ParseLotAnswer stores each retEvento as serialised text, so a TEventAnswer
 * outlives the parsed document. BuildEventRecord parses that text again, finds the matching evento
 * in the lot by its Id, and puts both under a new root that must pass the schema before any text
 * is returned.
 */
#include "LotAnswer.h"

#include <charconv>
#include <utility>

#include "ManifestEvent.h"
#include "ManifestMessages.h"
#include "XmlDocument.h"

namespace server {

namespace {

constexpr const char* kAnswer = "a resposta do fisco";

// Tells a missing element from a malformed one by separate refusals. The whole text must be a
// number that fits an int: "135" is taken; "135x", an empty text and an overflowing number are
// refused, never read as 0.
int Number(const xmlNode* node, const char* name, const char* what) {
    const xmlNode* child = ChildElement(node, name);
    if (!child) throw Refusal<TManifestText::AnswerWithout>(std::string(what));
    const std::string text = ChildText(node, name);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        throw Refusal<TManifestText::AnswerField>(std::string(what), text);
    return value;
}

// node copied as the root of a new document. libxml2 declares on the copy
// the namespaces it took from outside it: the copy reads as the original.
TXmlDoc DocumentOf(xmlNode* node) {
    TXmlDoc doc(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    // The copy is deep (the 1) and belongs to the new document, so the answer's own tree stays as
    // it was.
    xmlDocSetRootElement(doc.get(), xmlDocCopyNode(node, doc.get(), 1));
    return doc;
}

TEventAnswer EventAnswer(xmlNode* retEvento) {
    const xmlNode* info = ChildElement(retEvento, "infEvento");
    if (!info) throw Refusal<TManifestText::AnswerWithout>(std::string("infEvento em retEvento"));
    TEventAnswer answer;
    answer.Status = Number(info, "cStat", "cStat do evento");
    answer.Reason = ChildText(info, "xMotivo");
    answer.Protocol = ChildText(info, "nProt");
    answer.RegisteredAt = ChildText(info, "dhRegEvento");
    answer.AccessKey = ChildText(info, "chNFe");
    answer.EventType = ChildText(info, "tpEvento");
    // An absent nSeqEvento is allowed and gives 0, while one that is present but malformed is
    // still refused.
    answer.Sequence = ChildElement(info, "nSeqEvento") ? Number(info, "nSeqEvento", "nSeqEvento do evento") : 0;
    answer.Outcome = OutcomeOf(answer.Status);
    answer.RetEvento = Serialized(DocumentOf(retEvento).get());
    return answer;
}

}  // namespace

EEventOutcome OutcomeOf(int eventStatus) {
    switch (eventStatus) {
        case 135: return EEventOutcome::Registered;
        case 136: return EEventOutcome::RegisteredUnlinked;
        case 573: return EEventOutcome::Duplicate;
        // A code not listed, new ones included, counts as a refusal, so an event is never taken as
        // registered by default.
        default: return EEventOutcome::Refused;
    }
}

TLotAnswer ParseLotAnswer(std::string_view bytes) {
    TXmlDoc doc = ParseXml(bytes, kAnswer);
    xmlNode* root = FindElement(xmlDocGetRootElement(doc.get()), "retEnvEvento");
    if (!root) throw Refusal<TManifestText::AnswerWithout>(std::string("retEnvEvento"));
    TLotAnswer answer;
    answer.LotId = ChildText(root, "idLote");
    answer.Status = Number(root, "cStat", "cStat do lote");
    answer.Reason = ChildText(root, "xMotivo");
    // A lot refused whole returns with Events empty; the caller must look at Processed before
    // expecting an answer for each event.
    if (!answer.Processed()) return answer;
    for (xmlNode* child = root->children; child; child = child->next)
        if (IsElement(child, "retEvento")) answer.Events.push_back(EventAnswer(child));
    return answer;
}

std::string BuildEventRecord(std::string_view lotXml, const TEventAnswer& answer, const TManifestSchemas& schemas) {
    TXmlDoc lot = ParseXml(lotXml, "o lote");
    // Rebuilt from the answer's own fields, so the match does not depend on the order of events in
    // the lot: "ID", 210210, the 44-digit key and "01" make 54 characters.
    const std::string id = EventId(answer.EventType, answer.AccessKey, answer.Sequence);
    xmlNode* event = nullptr;
    // Starts at the first evento and walks its siblings, passing over other nodes, until the Id
    // matches.
    for (xmlNode* node = FindElement(xmlDocGetRootElement(lot.get()), "evento"); node && !event; node = node->next)
        if (IsElement(node, "evento") && AttributeText(ChildElement(node, "infEvento"), "Id") == id) event = node;
    if (!event) throw Refusal<TManifestText::RecordWithoutEvent>(answer.EventType, answer.AccessKey);
    TXmlDoc retEvento = ParseXml(answer.RetEvento, kAnswer);

    TXmlDoc record = NewNfeDocument("procEventoNFe");
    xmlNode* root = xmlDocGetRootElement(record.get());
    // The evento goes in before its retEvento. The two come from different documents, and a
    // libxml2 node belongs to one, hence the cloning.
    for (auto [source, node] :
         {std::pair{lot.get(), event}, std::pair{retEvento.get(), xmlDocGetRootElement(retEvento.get())}}) {
        xmlNode* copy = nullptr;
        // Given root as the future parent, the clone's namespaces are resolved against it, but the
        // clone is not linked there; xmlAddChild does that.
        xmlDOMWrapCloneNode(nullptr, source, node, &copy, record.get(), root, 1, 0);
        xmlAddChild(root, copy);
    }
    schemas.CheckRecord(record.get());
    return Serialized(record.get());
}

}  // namespace server
