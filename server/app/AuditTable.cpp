/*
 * Turns audit records into a typed table, one row for each record, in the order given.
 */
#include "AuditTable.h"

namespace server {

TSheetTable AuditTable(const std::vector<TAuditRecord>& records) {
    TSheetTable table{{{"Momento (UTC)", TSheetKind::DateTime},
                       {"Usuário", TSheetKind::Text},
                       {"Por trás", TSheetKind::Text},
                       {"O quê", TSheetKind::Text}},
                      {}};
    table.Rows.reserve(records.size());
    // The cells follow the order of the columns above, so the two lists must change together.
    for (const TAuditRecord& r : records) table.Rows.push_back({r.At, r.Actor, r.Behind, r.What});
    return table;
}

}  // namespace server
