#pragma once
// SetManifestacao's arguments made a request for the sender of the events,
// with what the contract cannot declare checked: each key of the form of an
// access key and named once, an event code of a recipient's manifestation,
// and a justification that only "Operação não Realizada" takes, of 15 to
// 255 characters without the blanks at its ends (as the sender sends it).
// Each failure is the server catalogue's refusal naming the value, raised
// before anything is sent.
#include "TCallArguments.h"
#include "contract/TManifestationDesk.h"
#include "contract/TOperator.h"

namespace server {

// args checked as SetManifestacao declares them; the operator is the caller.
TManifestationRequest ManifestationRequest(const TCallArguments& args, const TOperator& caller);

// Whether the authority registered the event: 135 and 136, or 573, a
// duplicate of one registered before.
bool IsRegistered(const TManifestationOutcome& outcome);

}  // namespace server
