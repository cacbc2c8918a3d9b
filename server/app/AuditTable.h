#pragma once
// The audit trail as a typed table (sheet/SheetTable.h), the one shape the
// terminal, the CSV and the workbook all take: moments kept as moments, so
// that a spreadsheet makes them date cells.
#include <vector>

#include "sheet/SheetTable.h"
#include "store/StoreRecords.h"

namespace server {

// Moment (UTC), user, the person behind, what was done; in the order kept.
TSheetTable AuditTable(const std::vector<TAuditRecord>& records);

}  // namespace server
