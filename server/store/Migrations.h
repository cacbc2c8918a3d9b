#pragma once
// Ordered schema migrations. The database's schema version (the file's
// PRAGMA user_version, PostgreSQL's schema_version table) is the number of
// migrations applied to it; each engine has its own list, and the same
// number means the same schema on both. All the migrations a database lacks
// run in one write transaction, each followed by its version step, so a
// database is brought up to date whole or, when any of them fails, left as
// it was.
#include <span>
#include <string_view>

namespace server {

class TStoreConnection;

struct TMigration {
    std::string_view Name;  // what it does, for error messages
    std::string_view Sql;
    // What SQL alone cannot do (converting values with the program's own
    // rules), run after Sql in the same transaction; none when null. Fails
    // with EStoreError.
    void (*Convert)(TStoreConnection&) = nullptr;
};

// Brings the database up to the last migration. Fails with EStoreError when
// the database is newer than the list (written by a later program) or a
// migration fails.
void ApplyMigrations(TStoreConnection& connection, std::span<const TMigration> migrations);

}  // namespace server
