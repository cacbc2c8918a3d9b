#pragma once
// The schema of the current version as the store's operations need it,
// the same on both engines: every table with its columns, and the indexes
// the migrations name. A database at the current version that lacks any of
// them was changed from outside (a table renamed or dropped, an index
// dropped) and is refused when opened, naming what is missing, rather
// than failing every call later. A migration that adds a table, a column
// or an index adds its line here too.
#include <string>
#include <string_view>
#include <vector>

namespace server {

class TStoreConnection;

struct TExpectedTable {
    std::string_view Name;
    std::string_view Columns;  // separated by spaces
};

struct TExpectedIndex {
    std::string_view Name;
    std::string_view Table;
};

inline constexpr TExpectedTable kExpectedTables[] = {
    {"settings", "name value"},
    {"companies", "code name manifestation_days auto_ciencia"},
    {"state_registrations", "company ie closing_day closing_date cnpj"},
    {"operators",
     "login password_kdf password_iterations password_salt password_hash may_open_screen may_conclude enabled "
     "may_manifest"},
    {"received_notes", "company ie access_key issuer_name issued_at value manifestation_status situation conclusion"},
    {"conclusions", "id company ie closing_date operator concluded_at notes"},
    {"store_generation", "id generation"},
    {"distribution_places", "cnpj last_nsu max_nsu next_ask_at"},
    {"distribution_leases", "cnpj holder expires_at"},
    {"distributed_notes", "access_key recipient issuer situation nsu proc_xml"},
    {"note_events", "access_key event_type sequence author protocol registered_at nsu xml"},
    {"manifestation_lot_numbers", "id last_lot"},
    {"manifestation_lots", "lot_id cnpj company ie operator sent_at"},
    {"manifestation_events",
     "access_key event_type sequence lot_id justification state status reason protocol registered_at record_xml"},
    {"audit_trail", "id recorded_at actor behind what"},
};

inline constexpr TExpectedIndex kExpectedIndexes[] = {
    {"received_notes_awaiting", "received_notes"},
    {"state_registrations_by_cnpj", "state_registrations"},
    {"manifestation_events_sent", "manifestation_events"},
    {"audit_trail_by_moment", "audit_trail"},
};

// How an engine's catalogue is asked: ColumnsOf, with ?1 a table's name,
// yields the names of its columns (none for a table that does not exist);
// IndexOn, with ?1 an index's name, yields the table it indexes.
struct TSchemaCatalogue {
    std::string_view ColumnsOf;
    std::string_view IndexOn;
};

// What of the expected schema the database lacks, each as a message names
// it ("a tabela received_notes", "a coluna conclusion da tabela
// received_notes"); empty when nothing.
std::vector<std::string> MissingSchemaParts(TStoreConnection& connection, const TSchemaCatalogue& catalogue);

// Fails with a Damaged EStoreError naming the database and every part it
// lacks.
void CheckSchemaIsWhole(TStoreConnection& connection, const TSchemaCatalogue& catalogue);

}  // namespace server
