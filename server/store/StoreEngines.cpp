// The engine the store setting names.
#include "PostgresSetting.h"
#include "TPostgresEngine.h"
#include "TSqliteEngine.h"

namespace server {

TStoreEngineKind EngineOf(std::string_view db) {
    return IsPostgresSetting(db) ? TStoreEngineKind::Postgres : TStoreEngineKind::Sqlite;
}

// The Db setting alone decides: whatever IsPostgresSetting does not recognise goes to the SQLite
// engine, so there is no case for an unknown engine.
std::unique_ptr<TStoreEngine> OpenStoreEngine(const TStoreOptions& options) {
    if (EngineOf(options.Db) == TStoreEngineKind::Postgres) return std::make_unique<TPostgresEngine>(options);
    return std::make_unique<TSqliteEngine>(options);
}

}  // namespace server
