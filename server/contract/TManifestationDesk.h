#pragma once
// What the remote data module needs of the part that sends the recipient's
// manifestation events to the tax authority: one event for a list of notes
// of one company and IE, sent in lots, each note's outcome kept in the store
// before the answer returns. The sender implements it; the module knows only
// this, so neither includes the other. A server without the sender (no
// certificates, or the feature not set up) has none, and the module refuses
// the call saying so.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace server {

// 210200 Confirmação da Operação, 210210 Ciência da Operação, 210220
// Desconhecimento da Operação, 210240 Operação não Realizada.
enum class TManifestationEvent { Confirmation = 210200, Awareness = 210210, Unknown = 210220, NotDone = 210240 };

struct TManifestationRequest {
    std::string Company;
    std::string Ie;
    std::vector<std::string> AccessKeys;  // 1 or more, each of the company and IE
    TManifestationEvent Event = TManifestationEvent::Awareness;
    std::string Justification;  // for NotDone only: 15 to 255 characters
    std::string Operator;       // the authenticated operator, for the audit trail
};

// One note's outcome: the authority's cStat and xMotivo (135 and 136
// registered; 573 a duplicate of a registered event of ours, taken as
// registered; anything else refused), its protocol when registered. A note
// that could not be sent (the lot failed before an answer) has the code and
// text of that failure and no protocol.
struct TManifestationOutcome {
    std::string AccessKey;
    int Code = 0;
    std::string Text;
    std::string Protocol;
};

class TManifestationDesk {
public:
    virtual ~TManifestationDesk() = default;

    // Sends request's event for each of its keys, in lots of at most 20,
    // one lot after the other, and returns every key's outcome in the
    // request's order once all are settled. progress, when set, is told
    // after each lot how many keys are settled. Fails with EServerError for
    // a request it refuses whole (a key not of the company and IE, a
    // justification of the wrong length, no certificate for the
    // establishment): then nothing was sent.
    virtual std::vector<TManifestationOutcome> Manifest(const TManifestationRequest& request,
                                                        const std::function<void(std::size_t settled)>& progress) = 0;
};

}  // namespace server
