#include "Migrations.h"

#include <string>

#include "EStoreError.h"
#include "TSqliteConnection.h"

namespace server {

namespace {

// Under the write lock the version is read again: another process may have
// migrated the file since we looked.
bool ApplyNext(TSqliteConnection& connection, std::span<const TMigration> migrations) {
    connection.Execute("BEGIN IMMEDIATE");
    try {
        const int version = connection.UserVersion();
        const int known = static_cast<int>(migrations.size());
        if (version > known)
            throw EStoreError("database " + connection.File().string() + " has schema version " +
                              std::to_string(version) + ", newer than the " + std::to_string(known) +
                              " this program knows");
        if (version == known) {
            connection.Execute("COMMIT");
            return false;
        }
        const TMigration& migration = migrations[static_cast<std::size_t>(version)];
        try {
            connection.Execute(migration.Sql);
        } catch (const EStoreError& e) {
            throw EStoreError("schema migration " + std::to_string(version + 1) + " (" + std::string(migration.Name) +
                              ") failed: " + e.what());
        }
        connection.Execute("PRAGMA user_version = " + std::to_string(version + 1));
        connection.Execute("COMMIT");
        return true;
    } catch (...) {
        connection.Rollback();
        throw;
    }
}

}  // namespace

void ApplyMigrations(TSqliteConnection& connection, std::span<const TMigration> migrations) {
    while (ApplyNext(connection, migrations)) {
    }
}

}  // namespace server
