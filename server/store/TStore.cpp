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

// In the write's own transaction, so the new generation commits with it or
// not at all; writes take their turn one after another on both engines, so
// the one row is no point of contention.
void TStore::Write(const TStoreEngine::TWork& work) {
    WriteIfChanged([&work](TStoreConnection& db) {
        work(db);
        return true;
    });
}

void TStore::WriteIfChanged(const std::function<bool(TStoreConnection&)>& work) {
    engine_->Write([&work](TStoreConnection& db) {
        if (work(db)) MoveGenerationOn(db);
    });
}

void TStore::MoveGenerationOn(TStoreConnection& db) {
    db.Run("UPDATE store_generation SET generation = generation + 1");
}

}  // namespace server
