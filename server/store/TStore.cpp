#include "TStore.h"

namespace server {

TStore::TStore(const TStoreOptions& options) : engine_(OpenStoreEngine(options)) {}

TStore::~TStore() = default;

void TStore::ReleaseIdleMemory() { engine_->ReleaseIdleMemory(); }

int TStore::SchemaVersion() {
    int version = 0;
    Read([&](TStoreConnection& db) { version = db.SchemaVersion(); });
    return version;
}

}  // namespace server
