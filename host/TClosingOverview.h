#pragma once
// The overview of the due closings that the host's panel shows, as the
// server's getResumoFechamentos gives it (docs/server.md): one row per
// company and IE whose closing has come with notes awaiting conclusion, the
// most urgent first.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/TDataPacket.h"
#include "core/TDateTime.h"
#include "framework/TNetConnection.h"

namespace host {

struct TClosingRow {
    std::string Company, CompanyName, Ie;
    TDateTime ClosingDate;
    std::int64_t Notes = 0;
    double Value = 0;
    TDateTime OldestIssue;
    int LimitDays = 0;  // the company's limit for manifestations
    // The limit of the most urgent note without a conclusive manifestation,
    // and the days from the server's today to it; none when every note has one.
    std::optional<TDateTime> LimitDate;
    std::optional<std::int64_t> DaysLeft;
    TDateTime ServerToday;
};

// The rows of the reply's packet. Raises Exception naming a column the
// packet lacks or carries as another kind.
std::vector<TClosingRow> ReadClosingOverview(const TDataPacket& packet);

// Asks the server for the overview on a connection of its own that
// authenticates as the session's operator (TClientSession), and hands each
// company's limit to TManifestationLimits, for the screen's hints and counts.
// Raises the connection's or the server's error.
class TClosingOverviewSource {
public:
    TClosingOverviewSource();
    std::vector<TClosingRow> Load();

private:
    TNetConnection connection_{nullptr};
};

}  // namespace host
