#pragma once
// The data packets of rdmPendencias, with the columns its contract declares
// for them (protocol/RdmPendenciasContract.h).
#include <string_view>
#include <vector>

#include "contract/TManifestationDesk.h"
#include "contract/TPacketStream.h"
#include "core/TDataPacket.h"
#include "store/StoreRecords.h"

namespace server {

class TStore;
class TWorkerPool;

// kFilterColumns: one row per closing.
TDataPacket FilterPacket(const std::vector<TDueClosing>& closings);

// kClosingOverviewColumns: one row per due closing, the most urgent first
// (docs/server.md, getResumoFechamentos).
TDataPacket ClosingOverviewPacket(std::vector<TClosingOverview> overviews, TDateTime today);

// kPendingListColumns: the notes of company and IE that await conclusion. A long list is read from
// both ends at once, the second read on one of helpers (ReadFromBothEnds.h);
// to a stream that is open it goes in row groups, each sent as soon as it
// is written, and the packet returned is the rest. A reader given is checked
// in the list's own read (TStore::TAwaitingNotesRead).
TDataPacket AwaitingNotesPacket(TStore& store, TWorkerPool& helpers, std::string_view company, std::string_view ie,
                                TPacketStream& stream = TPacketStream::None(), std::string_view reader = {});

// kManifestationOutcomeColumns: one row per outcome, in their order. A text
// longer than its column (a failure's, from outside) is cut at the column's
// characters, ending in "...", so the packet stays readable.
TDataPacket ManifestationOutcomesPacket(const std::vector<TManifestationOutcome>& outcomes);

}  // namespace server
