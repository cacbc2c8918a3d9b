/*
 * Turns a lot request into the signed XML bytes of an envEvento, and cuts long key lists into lots
 * that fit. BuildManifestLot has the whole request checked first, then builds, signs and copies in
 * one event at a time, and validates the finished document before it becomes bytes. A failure at
 * any step leaves as an exception, so no partial lot is returned.
 */
#include "ManifestLot.h"

#include <algorithm>
#include <set>
#include <utility>

#include "EventTime.h"
#include "ManifestMessages.h"
#include "XmlDocument.h"

namespace server {

namespace {

void CheckRequest(const TLotRequest& request) {
    const std::string& id = request.LotId;
    if (id.empty() || id.size() > 15 || !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw Refusal<TManifestText::LotIdForm>(id);
    if (request.Events.empty() || request.Events.size() > kLotMaxEvents)
        throw Refusal<TManifestText::LotSize>(std::to_string(request.Events.size()));
    CheckAuthor(request.Author);
    // Keyed on note and kind together: one note may bring two different kinds of event, but not
    // the same kind twice.
    std::set<std::pair<std::string, EManifestKind>> seen;
    for (const TManifestRequest& event : request.Events) {
        CheckAccessKey(event.AccessKey);
        CheckedJustification(event);
        if (!seen.emplace(event.AccessKey, event.Kind).second)
            throw Refusal<TManifestText::EventTwiceInLot>(event.AccessKey, std::string(KindInfo(event.Kind).Code));
    }
}

}  // namespace

std::string BuildManifestLot(const TLotRequest& request, const TEventSigner& signer, const TManifestSchemas& schemas,
                             std::chrono::system_clock::time_point now) {
    CheckRequest(request);
    // Taken once, so that all events of the lot carry the same time.
    const std::string eventTime = LocalTimestamp(now, request.Author.TimeZone);
    TXmlDoc doc = NewNfeDocument("envEvento");
    xmlNode* root = xmlDocGetRootElement(doc.get());
    AddTextChild(root, "idLote", request.LotId);
    // A signed event moved into the lot keeps its own declaration of the
    // NF-e namespace, the one in scope of its infEvento in either place: its
    // canonical form, and so its signature, is the same in the lot.
    for (const TManifestRequest& event : request.Events) {
        const TXmlDoc alone = NewEvent(event, request.Author, eventTime);
        xmlNode* eventRoot = xmlDocGetRootElement(alone.get());
        signer.Sign(eventRoot);
        // alone frees its document at the end of each turn, so the lot takes a deep copy (the 1)
        // instead of the node itself.
        xmlAddChild(root, xmlDocCopyNode(eventRoot, doc.get(), 1));
    }
    schemas.CheckLot(doc.get());
    return Serialized(doc.get());
}

std::vector<std::vector<std::string>> SplitIntoLots(const std::vector<std::string>& keys) {
    std::vector<std::vector<std::string>> lots;
    for (std::size_t start = 0; start < keys.size(); start += kLotMaxEvents) {
        // With 45 keys the starts are 0, 20 and 40, and the last end is min(45, 60) = 45. No keys
        // give no lots.
        const std::size_t end = std::min(keys.size(), start + kLotMaxEvents);
        lots.emplace_back(keys.begin() + static_cast<std::ptrdiff_t>(start),
                          keys.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return lots;
}

}  // namespace server
