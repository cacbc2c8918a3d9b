#pragma once
// The sender of the recipient's manifestation events (TManifestationDesk):
// checks a request whole before anything is built, signs with the
// establishment's A1, sends lots of at most 20 to the authority one after
// the other and keeps each note's outcome in the store.
//
// Never twice, nothing lost: a lot's events are recorded "sent" in one
// transaction before the lot leaves. A lot whose answer never came (a
// timeout, a cut reply, an answer that cannot be read) is not sent again
// blindly: the distribution is asked for each of its notes (consChNFe) and
// an event it shows registered, by this establishment and of the same
// type, is kept as registered; the rest stays "sent". Before each lot, and
// at the server's start (SettleLeftSent), the records left "sent" are
// settled the same way and what was not registered goes again under the
// same nSeqEvento. A record whose distribution could not be asked stays
// "sent" and is never resent until it is settled. A duplicate (573) is
// taken as registered only when the distribution shows the event as ours.
// An event already registered in the store is not sent again: its kept
// answer is its outcome. One run (Manifest or SettleLeftSent) at a time per
// sender: two at once could both resend one record left "sent".
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "TAuthority.h"
#include "contract/TManifestationDesk.h"
#include "store/TClock.h"
#include "store/TStore.h"

namespace server {

class TManifestSchemas;
class TEventSigner;
struct TLotAnswer;

struct TSenderSettings {
    int Environment = 1;              // tpAmb
    std::string TimeZone;             // of dhEvento, a name of the zone database
    std::filesystem::path SchemaDir;  // the authority's schemas (schemas/nfe)
};

class TManifestationSender : public TManifestationDesk {
public:
    // Fails with EServerError when the schemas cannot be read.
    TManifestationSender(TStore& store, TCredentialSource& credentials, TAuthority& authority, const TClock& clock,
                         TSenderSettings settings);
    ~TManifestationSender() override;

    std::vector<TManifestationOutcome> Manifest(const TManifestationRequest& request,
                                                const std::function<void(std::size_t settled)>& progress) override;

    // Settles every record left "sent" (by a crash, or a lot whose answer
    // was lost), resending what the distribution does not show registered;
    // operatorLogin names who resends. Returns how many records were still
    // "sent" before. Failures of one establishment are logged and leave its
    // records as they were.
    std::size_t SettleLeftSent(const std::string& operatorLogin);

private:
    struct TEstablishmentWork;
    struct TOutcomes;

    void Settle(TEstablishmentWork& work, TOutcomes& outcomes);
    void SendLot(TEstablishmentWork& work, const std::vector<TSentManifestation>& events, TOutcomes& outcomes);
    // Returns how many the distribution shows registered.
    std::size_t SettleLost(TEstablishmentWork& work, std::int64_t lotId, const std::vector<TSentManifestation>& events,
                           const std::string& failure, TOutcomes& outcomes);
    std::optional<TManifestationAnswer> AnswerOf(TEstablishmentWork& work, const std::string& lotXml,
                                                 const TLotAnswer& answer, const TSentManifestation& event);
    std::optional<TDistributedEvent> RegisteredPerDistribution(TEstablishmentWork& work,
                                                               const TSentManifestation& event);

    TStore& store_;
    TCredentialSource& credentials_;
    TAuthority& authority_;
    const TClock& clock_;
    TSenderSettings settings_;
    std::unique_ptr<TManifestSchemas> schemas_;
    std::mutex run_;
};

}  // namespace server
