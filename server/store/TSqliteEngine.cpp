/*
 * Runs the store's work on one SQLite file: reads on pooled connections, writes on a single
 * connection kept as long as the engine. The constructor migrates and checks the schema through
 * the writer before any reader can be opened, so readers meet a finished schema. poolMutex_ is
 * held just while the pool is touched and writeMutex_ for a whole write, so a running read holds
 * neither.
 */
#include "TSqliteEngine.h"

#include "EStoreError.h"
#include "SqliteSchema.h"
#include "StoreFiles.h"
#include "StoreSchema.h"

namespace server {

TSqliteEngine::TSqliteEngine(const TStoreOptions& options) : file_(options.Db), busyTimeoutMs_(options.BusyTimeoutMs) {
    if (!options.Create && !std::filesystem::exists(file_))
        throw EStoreError("o banco de dados " + file_.string() +
                          " não existe (crie-o com: pendencias-server init --db " + file_.string() + ")");
    KeepStoreFilesPrivate(file_, options.Create);
    writer_ = Open(options.Create ? TSqliteConnection::TMode::Create : TSqliteConnection::TMode::OpenExisting);
    ApplyMigrations(*writer_, SqliteMigrations());
    CheckSchemaIsWhole(*writer_, {.ColumnsOf = "SELECT name FROM pragma_table_info(?1)",
                                  .IndexOn = "SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = ?1"});
}

std::unique_ptr<TSqliteConnection> TSqliteEngine::Open(TSqliteConnection::TMode mode) {
    return std::make_unique<TSqliteConnection>(file_, mode, busyTimeoutMs_);
}

std::unique_ptr<TSqliteConnection> TSqliteEngine::TakeReader() {
    {
        std::lock_guard lock(poolMutex_);
        if (!idleReaders_.empty()) {
            auto reader = std::move(idleReaders_.back());
            idleReaders_.pop_back();
            return reader;
        }
    }
    // Opened outside the lock, so that others can use the pool meanwhile. The pool has no upper
    // limit: it grows to the largest number of reads that ran at once.
    auto reader = Open(TSqliteConnection::TMode::OpenExisting);
    // SQLite then refuses a statement that would change the file through this connection.
    reader->Execute("PRAGMA query_only = ON");
    return reader;
}

void TSqliteEngine::GiveBack(std::unique_ptr<TSqliteConnection> reader) {
    std::lock_guard lock(poolMutex_);
    idleReaders_.push_back(std::move(reader));
}

void TSqliteEngine::ReleaseIdleMemory() {
    std::lock_guard lock(poolMutex_);
    for (const auto& reader : idleReaders_) reader->ReleaseMemory();
}

// BEGIN and COMMIT as prepared statements of the connection, not parsed
// again for every call: parsing allocates, and SQLite counts every
// allocation under one lock of the process, which the threads of many short
// calls at once queue for (measured: 64 clients of 50-note lists, 36,000
// calls/s parsed, 74,000 prepared).
void TSqliteEngine::Read(const TWork& work) {
    auto reader = TakeReader();
    try {
        reader->Run("BEGIN");
        work(*reader);
        reader->Run("COMMIT");
    } catch (...) {
        // Before the connection goes back: a transaction left open would make the next reader's
        // BEGIN fail.
        reader->Rollback();
        GiveBack(std::move(reader));
        throw;
    }
    GiveBack(std::move(reader));
}

void TSqliteEngine::Write(const TWork& work) {
    std::lock_guard lock(writeMutex_);
    // Takes the file's write lock at once rather than at the first change. It stands before the
    // try because, when it fails, there is no transaction to roll back.
    writer_->Run("BEGIN IMMEDIATE");
    try {
        work(*writer_);
        writer_->Run("COMMIT");
    } catch (...) {
        writer_->Rollback();
        throw;
    }
}

void TSqliteEngine::StagedWrite(const TStage&, const TWork&) {
    throw EStoreError("o banco de dados SQLite " + file_.string() +
                      " grava tudo numa transação: nada é preparado à parte");
}

}  // namespace server
