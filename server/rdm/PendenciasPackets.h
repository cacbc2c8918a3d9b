#pragma once
// The data packets of rdmPendencias: their columns are the fields of the
// screen's two tables, under the same names and kinds.
#include <string_view>
#include <vector>

#include "contract/TPacketStream.h"
#include "core/TDataPacket.h"
#include "store/StoreRecords.h"

namespace server {

class TStore;
class TWorkerPool;

// DTFECHMANIF, CDEMPRESA, NMEMPRESA, CDINSCESTA: one row per closing.
TDataPacket FilterPacket(const std::vector<TDueClosing>& closings);

// NRACESSONFE, NMRAZSOCEMIT, DTEMISSAO, IDSTATUSMANIF, IDSITUACAO,
// VRNOTAFISC (null for a note without value), CDEMPRESA, NMEMPRESA: the
// notes of company and IE that await conclusion. A long list is built on
// builders while the query steps through it; to a stream that is open it
// goes in row groups, each sent as soon as it is built, and the packet
// returned is the rest.
TDataPacket AwaitingNotesPacket(TStore& store, TWorkerPool& builders, std::string_view company, std::string_view ie,
                                TPacketStream& stream = TPacketStream::None());

}  // namespace server
