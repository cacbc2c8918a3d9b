#include "Migrations.h"

#include <string>

#include "EStoreError.h"
#include "StoreMessages.h"
#include "TStoreConnection.h"

namespace server {

namespace {

void CheckNotNewer(TStoreConnection& connection, int version, int known) {
    if (version > known)
        throw EStoreError(Message<TStoreText::SchemaNewer>(connection.Name(), std::to_string(version),
                                                           std::to_string(known)));
}

// version: the database's before this run, where a failure leaves it.
void Apply(TStoreConnection& connection, const TMigration& migration, int number, int version) {
    try {
        connection.Execute(migration.Sql);
        if (migration.Convert) migration.Convert(connection);
    } catch (const EStoreError& e) {
        throw EStoreError(Message<TStoreText::MigrationFailed>(std::to_string(number), migration.Name,
                                                               std::to_string(version), e.what()));
    }
    connection.SetSchemaVersion(number);
}

}  // namespace

// Within the migrations' transaction the version is read again: another
// process may have migrated the database since we looked.
void ApplyMigrations(TStoreConnection& connection, std::span<const TMigration> migrations) {
    connection.BeginMigrations();
    try {
        const int known = static_cast<int>(migrations.size());
        const int version = connection.SchemaVersion();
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
