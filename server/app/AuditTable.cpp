#include "AuditTable.h"

namespace server {

TTableModel AuditTable(const std::vector<TAuditRecord>& records) {
    TTableModel table{{"Momento (UTC)", "Usuário", "Por trás", "O quê"}, {}};
    table.Rows.reserve(records.size());
    for (const TAuditRecord& r : records)
        table.Rows.push_back({{"", r.At}, {r.Actor, {}}, {r.Behind, {}}, {r.What, {}}});
    return table;
}

}  // namespace server
