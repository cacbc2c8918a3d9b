#pragma once
// The columns of the two packets rdmPendencias sends, for fixtures that build
// such packets: the contract's declarations (protocol/RdmPendenciasContract.h).
#include <vector>

#include "data/TPacketColumn.h"

// DTFECHMANIF, CDEMPRESA, NMEMPRESA, CDINSCESTA.
std::vector<TPacketColumn> FilterColumns();

// NRACESSONFE, NMRAZSOCEMIT, DTEMISSAO, IDSTATUSMANIF, IDSITUACAO,
// VRNOTAFISC, CDEMPRESA, NMEMPRESA.
std::vector<TPacketColumn> PendingListColumns();
