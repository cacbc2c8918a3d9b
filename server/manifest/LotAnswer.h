#pragma once
// The authority's answer to a lot (retEnvEvento 1.00) and the legal record
// of a registered event (procEventoNFe: the signed `evento` with its
// `retEvento`), which the establishment keeps.
//
// The lot's cStat 128 means it was processed, each event then with its own
// answer; any other code refuses the lot whole, with no event answered. An
// event's 135 (registered and linked to the note) and 136 (registered, not
// linked) are registrations, 573 says the same event was registered before,
// and every other code is a refusal whose xMotivo is the authority's text
// to show as it stands.
#include <string>
#include <string_view>
#include <vector>

#include "TManifestSchemas.h"

namespace server {

inline constexpr int kLotProcessed = 128;

enum class EEventOutcome { Registered, RegisteredUnlinked, Duplicate, Refused };

EEventOutcome OutcomeOf(int eventStatus);

struct TEventAnswer {
    int Status = 0;            // cStat
    std::string Reason;        // xMotivo
    std::string Protocol;      // nProt; empty when refused
    std::string RegisteredAt;  // dhRegEvento
    std::string AccessKey;     // chNFe
    std::string EventType;     // tpEvento
    int Sequence = 0;          // nSeqEvento
    EEventOutcome Outcome = EEventOutcome::Refused;
    std::string RetEvento;  // the retEvento as received, a document of its own
};

struct TLotAnswer {
    std::string LotId;
    int Status = 0;      // the lot's cStat
    std::string Reason;  // the lot's xMotivo
    std::vector<TEventAnswer> Events;

    bool Processed() const { return Status == kLotProcessed; }
};

// bytes read as XML (XmlDocument.h: Latin-1 under a UTF-8 declaration is
// accepted), the first retEnvEvento in them taken, so that a SOAP envelope
// around it does no harm. Fails with EServerError naming what is missing or
// malformed.
TLotAnswer ParseLotAnswer(std::string_view bytes);

// The procEventoNFe of answer's event: the lot's `evento` of the same Id
// with answer.RetEvento, checked against the record's schema. Fails with
// EServerError when the lot has no such event or the record fails the schema.
std::string BuildEventRecord(std::string_view lotXml, const TEventAnswer& answer, const TManifestSchemas& schemas);

}  // namespace server
