#include "Migrations.h"

#include <string>

#include "EStoreError.h"
#include "TSqliteConnection.h"

namespace server {

namespace {

void CheckNotNewer(TSqliteConnection& connection, int version, int known) {
    if (version > known)
        throw EStoreError("database " + connection.File().string() + " has schema version " + std::to_string(version) +
                          ", newer than the " + std::to_string(known) + " this program knows");
}

// version: the file's before this run, where a failure leaves it.
void Apply(TSqliteConnection& connection, const TMigration& migration, int number, int version) {
    try {
        connection.Execute(migration.Sql);
        if (migration.Convert) migration.Convert(connection);
    } catch (const EStoreError& e) {
        throw EStoreError("schema migration " + std::to_string(number) + " (" + std::string(migration.Name) +
                          ") failed, the file stays at version " + std::to_string(version) + ": " + e.what());
    }
    connection.Execute("PRAGMA user_version = " + std::to_string(number));
}

}  // namespace

// Under the write lock the version is read again: another process may have
// migrated the file since we looked.
void ApplyMigrations(TSqliteConnection& connection, std::span<const TMigration> migrations) {
    connection.Execute("BEGIN IMMEDIATE");
    try {
        const int known = static_cast<int>(migrations.size());
        const int version = connection.UserVersion();
        CheckNotNewer(connection, version, known);
        for (int number = version + 1; number <= known; ++number)
            Apply(connection, migrations[static_cast<std::size_t>(number - 1)], number, version);
        connection.Execute("COMMIT");
    } catch (...) {
        connection.Rollback();
        throw;
    }
}

}  // namespace server
