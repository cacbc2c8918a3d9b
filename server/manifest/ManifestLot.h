#pragma once
// The lot sent to the authority's event reception: envEvento 1.00 with an
// idLote the caller numbers and 1 to 20 signed events, checked against the
// lot's schema before it is handed back. XML in, XML out: sending it is the
// transport's work.
#include <chrono>
#include <string>
#include <vector>

#include "ManifestEvent.h"
#include "TEventSigner.h"
#include "TManifestSchemas.h"

namespace server {

inline constexpr std::size_t kLotMaxEvents = 20;

struct TLotRequest {
    std::string LotId;  // idLote, 1 to 15 digits
    TEventAuthor Author;
    std::vector<TManifestRequest> Events;
};

// The signed lot's bytes (UTF-8). Every request is checked before anything
// is built: a wrong count, lot number, key, author or justification, or the
// same event of a note twice, fails with EServerError naming it, and so does
// a lot the schema refuses (naming the note and the schema's reason).
std::string BuildManifestLot(const TLotRequest& request, const TEventSigner& signer, const TManifestSchemas& schemas,
                             std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// keys cut, in their order, into lots of at most 20: 45 keys make 20, 20, 5.
std::vector<std::vector<std::string>> SplitIntoLots(const std::vector<std::string>& keys);

}  // namespace server
