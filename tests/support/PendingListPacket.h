#pragma once
// Pending-list packets of given notes, all of one company, for the tests and
// benchmarks that need such a packet.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/TDataPacket.h"
#include "core/TDateTime.h"
#include "data/TDataPacketWriter.h"

struct TPendingRow {
    std::string Key;   // NRACESSONFE
    std::string Name;  // NMRAZSOCEMIT
    TDateTime Issued;
    std::string Status;     // IDSTATUSMANIF
    std::string Situation;  // IDSITUACAO
    std::optional<double> Value;
};

inline constexpr std::string_view PendingCompanyCode = "01";  // CDEMPRESA of every row

// NMEMPRESA of every row is companyName.
TDataPacket PendingListPacket(const std::vector<TPendingRow>& rows, std::string_view companyName,
                              TTextCheck textCheck = TTextCheck::Each);
