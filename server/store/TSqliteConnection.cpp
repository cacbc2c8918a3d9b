#include "TSqliteConnection.h"

#include <sqlite3.h>

#include "EStoreError.h"
#include "SqliteErrorText.h"
#include "SqliteProcess.h"
#include "StoreMessages.h"
#include "TSqliteStatement.h"

namespace server {

TSqliteConnection::TSqliteConnection(const std::filesystem::path& file, TMode mode, int busyTimeoutMs)
    : file_(file), name_(file.string()) {
    // Each connection serves one thread at a time, so SQLite's own
    // per-connection mutex is not needed.
    ConfigureSqliteProcess();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (mode == TMode::Create) flags |= SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const std::string reason = SqliteErrorText(db_, rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw EStoreError(Message<TStoreText::OpenFailed>(file.string(), reason));
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    // A file that is not a database only shows itself on the first read.
    try {
        Execute("PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;");
    } catch (...) {
        sqlite3_close(db_);  // no destructor runs for a constructor that throws
        throw;
    }
}

TSqliteConnection::~TSqliteConnection() {
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones.
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
}

void TSqliteConnection::Execute(std::string_view sql) {
    const std::string text(sql);
    char* message = nullptr;
    if (const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message); rc != SQLITE_OK) {
        sqlite3_free(message);  // the connection keeps the same text for SqliteErrorText
        throw EStoreError(Message<TStoreText::DatabaseFailed>(file_.string(), SqliteErrorText(db_, rc),
                                                              "o comando " + text.substr(0, 60)));
    }
}

void TSqliteConnection::Rollback() noexcept {
    // Autocommit is off only inside a transaction, so with none open this does nothing.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void TSqliteConnection::ReleaseMemory() noexcept { sqlite3_db_release_memory(db_); }

std::unique_ptr<TStoreStatement> TSqliteConnection::Statement(const std::string& sql) {
    if (const auto found = statements_.find(sql); found != statements_.end()) {
        // Handing out a statement that is still being stepped would reset it
        // under its first user.
        if (sqlite3_stmt_busy(found->second))
            throw EStoreError("database " + file_.string() + ": statement already in use: " + sql.substr(0, 60));
        return std::make_unique<TSqliteStatement>(*this, found->second);
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size() + 1), SQLITE_PREPARE_PERSISTENT, &statement,
                           nullptr) != SQLITE_OK)
        Fail("o comando " + sql.substr(0, 60));
    statements_.emplace(sql, statement);
    return std::make_unique<TSqliteStatement>(*this, statement);
}

// Counts the rows of the latest INSERT, UPDATE or DELETE, without those changed by triggers. Other
// statements leave the number as it was, so it must be read right after the change.
int TSqliteConnection::Changes() const { return sqlite3_changes(db_); }

// The write lock is taken at once: another process that migrates the same
// file waits for this one, and then finds the version this one left.
void TSqliteConnection::BeginMigrations() { Execute("BEGIN IMMEDIATE"); }

int TSqliteConnection::SchemaVersion() {
    auto query = Query("PRAGMA user_version");
    query.Step();
    return static_cast<int>(query.Integer(0));
}

void TSqliteConnection::SetSchemaVersion(int version) { Execute("PRAGMA user_version = " + std::to_string(version)); }

void TSqliteConnection::Fail(std::string_view doing) const {
    throw EStoreError(Message<TStoreText::DatabaseFailed>(file_.string(),
                                                          SqliteErrorText(db_, sqlite3_extended_errcode(db_)), doing));
}

}  // namespace server
