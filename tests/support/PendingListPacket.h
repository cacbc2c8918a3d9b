#pragma once
// The pending list as rdmPendencias' getPendencias sends it, for the tests
// and benchmarks that need such a packet: one row per note awaiting
// conclusion. A row's defaults make a plausible note of company 01.
#include <optional>
#include <string>
#include <vector>

#include "core/TDataPacket.h"
#include "core/TDateTime.h"
#include "data/TDataPacketWriter.h"

struct TPendingRow {
    std::string Key = "35240612345678000190550010000012341000012340";     // NRACESSONFE
    std::string Name = "Fornecedor Exemplo Ltda";                         // NMRAZSOCEMIT
    std::optional<TDateTime> Issued = TDateTime::EncodeDate(2024, 6, 3);  // DTEMISSAO; null when empty
    std::string Status = "0";                                             // IDSTATUSMANIF
    std::string Situation = "0";                                          // IDSITUACAO
    std::optional<double> Value = 100.0;                                  // VRNOTAFISC; null when empty
    std::string CompanyCode = "01";                                       // CDEMPRESA
    std::string CompanyName = "Empresa Um";                               // NMEMPRESA
};

// textCheck: whether the writer checks each text (as the client's packets
// do) or leaves that to the caller (as the server's store has).
TDataPacket PendingListPacket(const std::vector<TPendingRow>& rows, TTextCheck textCheck = TTextCheck::Each);
// The same in version 2's row groups, as the server streams it: with a
// sink, the groups go there as they close and the packet is what is left.
TDataPacket GroupedPendingListPacket(const std::vector<TPendingRow>& rows, std::size_t rowsPerGroup,
                                     TTextCheck textCheck = TTextCheck::Each, TRowGroups::TSink sink = {});

// n default rows that differ in their access keys only.
std::vector<TPendingRow> SomePendingRows(int n);
