#pragma once
// Ordered schema migrations. The database's PRAGMA user_version is the
// number of migrations applied to it; each migration runs in its own write
// transaction together with the version step, so a failure leaves the file
// at the version it had before that migration.
#include <span>
#include <string_view>

namespace server {

class TSqliteConnection;

struct TMigration {
    std::string_view Name;  // what it does, for error messages
    std::string_view Sql;
};

// Brings the database up to the last migration. Fails with EStoreError when
// the file is newer than the list (written by a later program) or a
// migration fails.
void ApplyMigrations(TSqliteConnection& connection, std::span<const TMigration> migrations);

}  // namespace server
