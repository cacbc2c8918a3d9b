// The store's audit trail: appended to, read, never changed.
#include "DateText.h"
#include "TStore.h"

namespace server {

// Entries go in as formatted text and come back through AuditTrail in id order, filtered by day.
void TStore::RecordAudit(const TAuditRecord& record) {
    // Straight to the engine, not through the store's own Write, so nothing that Write adds
    // happens for an audit row.
    engine_->Write([&](TStoreConnection& db) {
        db.Query("INSERT INTO audit_trail (recorded_at, actor, behind, what) VALUES (?1, ?2, ?3, ?4)",
                 FormatDateTime(record.At), record.Actor, record.Behind, record.What)
            .Run();
    });
}

std::vector<TAuditRecord> TStore::AuditTrail(const TAuditFilter& filter) {
    std::vector<TAuditRecord> records;
    Read([&](TStoreConnection& db) {
        // Emptied inside the work, so that running it again cannot double the rows.
        records.clear();
        // Only the date part is compared, so both ends are inclusive: To 2026-12-18 keeps a record
        // of that evening. A missing end becomes a text that sorts beyond real dates.
        auto query = db.Query(
            "SELECT recorded_at, actor, behind, what FROM audit_trail "
            "WHERE substr(recorded_at, 1, 10) BETWEEN ?1 AND ?2 ORDER BY id",
            filter.From ? FormatDate(*filter.From) : std::string("0000-00-00"),
            filter.To ? FormatDate(*filter.To) : std::string("9999-99-99"));
        // The texts are copied because each is valid only until the next Step.
        while (query.Step())
            records.push_back({StoredDateTime(query.Text(0), db.Name()), std::string(query.Text(1)),
                               std::string(query.Text(2)), std::string(query.Text(3))});
    });
    return records;
}

}  // namespace server
