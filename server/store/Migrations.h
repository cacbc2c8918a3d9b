#pragma once
// Ordered schema migrations. The database's PRAGMA user_version is the
// number of migrations applied to it. All the migrations a file lacks run in
// one write transaction, each followed by its version step, so a file is
// brought up to date whole or, when any of them fails, left as it was.
#include <span>
#include <string_view>

namespace server {

class TSqliteConnection;

struct TMigration {
    std::string_view Name;  // what it does, for error messages
    std::string_view Sql;
    // What SQL alone cannot do (converting values with the program's own
    // rules), run after Sql in the same transaction; none when null. Fails
    // with EStoreError.
    void (*Convert)(TSqliteConnection&) = nullptr;
};

// Brings the database up to the last migration. Fails with EStoreError when
// the file is newer than the list (written by a later program) or a
// migration fails.
void ApplyMigrations(TSqliteConnection& connection, std::span<const TMigration> migrations);

}  // namespace server
