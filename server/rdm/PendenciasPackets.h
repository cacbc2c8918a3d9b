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

// CDEMPRESA, NMEMPRESA, CDINSCESTA, DTFECHMANIF, QTNOTAS, VRNOTAS,
// DTEMISSAO (the oldest issue), NRDIASPRAZO (the company's limit), DTPRAZO
// and NRDIASRESTANTES (the limit of the most urgent note without a
// conclusive manifestation and the days from today to it; null when every
// note has one), DTREFERENCIA (today): one row per due closing, the most
// urgent first (docs/server.md, getResumoFechamentos).
TDataPacket ClosingOverviewPacket(std::vector<TClosingOverview> overviews, TDateTime today);

// NRACESSONFE, NMRAZSOCEMIT, DTEMISSAO, IDSTATUSMANIF, IDSITUACAO,
// VRNOTAFISC (null for a note without value), CDEMPRESA, NMEMPRESA: the
// notes of company and IE that await conclusion. A long list is read from
// both ends at once, the second read on one of helpers (ReadFromBothEnds.h);
// to a stream that is open it goes in row groups, each sent as soon as it
// is written, and the packet returned is the rest.
TDataPacket AwaitingNotesPacket(TStore& store, TWorkerPool& helpers, std::string_view company, std::string_view ie,
                                TPacketStream& stream = TPacketStream::None());

}  // namespace server
