/*
 * Runs work on one SQLite file through a pool of readers and a single writer. The constructor
 * checks or creates the file, opens the write connection and migrates the schema on it before a
 * reader can exist. Read borrows a pooled connection, wraps the work in BEGIN and COMMIT and gives
 * the connection back even when the work throws. Write does the same on the one write connection,
 * under its mutex.
 */
#include "TStore.h"

#include "EStoreError.h"
#include "StoreFiles.h"
#include "StoreSchema.h"

namespace server {

TStore::TStore(const TStoreOptions& options) : file_(options.File), busyTimeoutMs_(options.BusyTimeoutMs) {
    if (!options.Create && !std::filesystem::exists(file_))
        throw EStoreError("o banco de dados " + file_.string() +
                          " não existe (crie-o com: pendencias-server init --db " + file_.string() + ")");
    KeepStoreFilesPrivate(file_, options.Create);
    writer_ = Open(options.Create ? TSqliteConnection::TMode::Create : TSqliteConnection::TMode::OpenExisting);
    ApplyMigrations(*writer_, StoreMigrations());
}

TStore::~TStore() = default;

std::unique_ptr<TSqliteConnection> TStore::Open(TSqliteConnection::TMode mode) {
    return std::make_unique<TSqliteConnection>(file_, mode, busyTimeoutMs_);
}

std::unique_ptr<TSqliteConnection> TStore::TakeReader() {
    {
        // The lock covers the pool alone and is gone before a new connection is opened, so a slow
        // open holds up no other thread.
        std::lock_guard lock(poolMutex_);
        if (!idleReaders_.empty()) {
            auto reader = std::move(idleReaders_.back());
            idleReaders_.pop_back();
            return reader;
        }
    }
    auto reader = Open(TSqliteConnection::TMode::OpenExisting);
    reader->Execute("PRAGMA query_only = ON");
    return reader;
}

void TStore::GiveBack(std::unique_ptr<TSqliteConnection> reader) {
    std::lock_guard lock(poolMutex_);
    idleReaders_.push_back(std::move(reader));
}

void TStore::ReleaseIdleMemory() {
    std::lock_guard lock(poolMutex_);
    for (const auto& reader : idleReaders_) reader->ReleaseMemory();
}

void TStore::Read(const TWork& work) {
    auto reader = TakeReader();
    try {
        reader->Query("BEGIN").Run();
        work(*reader);
        reader->Query("COMMIT").Run();
    } catch (...) {
        reader->Rollback();
        GiveBack(std::move(reader));
        throw;
    }
    GiveBack(std::move(reader));
}

void TStore::Write(const TWork& work) {
    std::lock_guard lock(writeMutex_);
    // BEGIN stands outside the try: when it fails there is no transaction to roll back. The mutex
    // is not recursive, so work must not call Write itself.
    writer_->Query("BEGIN IMMEDIATE").Run();
    try {
        work(*writer_);
        writer_->Query("COMMIT").Run();
    } catch (...) {
        writer_->Rollback();
        throw;
    }
}

int TStore::SchemaVersion() {
    int version = 0;
    Read([&](TSqliteConnection& db) { version = db.UserVersion(); });
    return version;
}

}  // namespace server
