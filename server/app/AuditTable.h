#pragma once
// The audit trail as a table, the one shape the terminal, CSV and a
// spreadsheet writer all take: a header per column and, per line, its cells,
// a moment kept as a moment so that a spreadsheet can make it a date cell.
#include <optional>
#include <string>
#include <vector>

#include "core/TDateTime.h"
#include "store/StoreRecords.h"

namespace server {

struct TTableCell {
    std::string Text;
    std::optional<TDateTime> Moment;  // set for a moment, Text then empty
};

struct TTableModel {
    std::vector<std::string> Headers;
    std::vector<std::vector<TTableCell>> Rows;
};

// Moment (UTC), user, the person behind, what was done; in the order kept.
TTableModel AuditTable(const std::vector<TAuditRecord>& records);

}  // namespace server
