#pragma once
// The data packets of rdmPendencias: their columns are the fields of the
// screen's two tables, under the same names and kinds.
#include <string_view>
#include <vector>

#include "StoreRecords.h"
#include "core/TDataPacket.h"

namespace server {

class TStore;

// DTFECHMANIF, CDEMPRESA, NMEMPRESA, CDINSCESTA: one row per closing.
TDataPacket FilterPacket(const std::vector<TDueClosing>& closings);

// NRACESSONFE, NMRAZSOCEMIT, DTEMISSAO, IDSTATUSMANIF, IDSITUACAO,
// VRNOTAFISC (null for a note without value), CDEMPRESA, NMEMPRESA: the
// notes of company and IE that await conclusion.
TDataPacket AwaitingNotesPacket(TStore& store, std::string_view company, std::string_view ie);

}  // namespace server
