/*
 * Copies a SQLite database into a partial file and gives that file the target's name as the last
 * step. BackupStore checks the target, opens the source in a read transaction, copies the pages,
 * checks the copy, syncs it and renames it, in that order. Failures are thrown as EStoreError, and
 * the destructors then close the connections and remove the partial file, so the steps need no
 * cleanup of their own.
 */
#include "StoreBackup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "EStoreError.h"
#include "SqliteProcess.h"
#include "core/SystemErrorText.h"

namespace server {

namespace {

constexpr int kBusyTimeoutMs = 5000;

[[noreturn]] void Fail(const std::filesystem::path& file, const std::string& what) {
    throw EStoreError("cópia de segurança em " + file.string() + ": " + what);
}

// Reads errno, so nothing that may change it can come between the failed call and this one.
[[noreturn]] void FailErrno(const std::filesystem::path& file, const std::string& doing) {
    Fail(file, doing + ": " + SystemErrorText(errno));
}

// One raw connection: the backup needs SQLite's handles, and the source is
// read as it is, neither migrated nor switched to another journal mode.
class TConnection {
public:
    TConnection(const std::filesystem::path& file, int flags) : file_(file) {
        ConfigureSqliteProcess();
        if (const int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr); rc != SQLITE_OK) {
            const std::string reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);  // no destructor runs for a constructor that throws
            throw EStoreError("banco de dados " + file.string() + ": não foi possível abrir: " + reason);
        }
        sqlite3_extended_result_codes(db_, 1);
        // A statement that meets another connection's lock waits up to five seconds before it
        // fails with SQLITE_BUSY.
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    }
    ~TConnection() { sqlite3_close(db_); }
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    sqlite3* Handle() const { return db_; }

    // The first column of the first row of sql, as text.
    std::string Value(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) Fail(sql);
        const int rc = sqlite3_step(statement);
        const unsigned char* text = rc == SQLITE_ROW ? sqlite3_column_text(statement, 0) : nullptr;
        // The text belongs to the statement, so it is copied before the finalize below frees it.
        // No row and a NULL both give an empty string.
        std::string value = text ? reinterpret_cast<const char*>(text) : "";
        sqlite3_finalize(statement);
        // Checked only after the finalize, since Fail throws and the statement would otherwise
        // leak.
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail(sql);
        return value;
    }

    void Execute(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(sql);
    }

    [[noreturn]] void Fail(const std::string& doing) const {
        throw EStoreError("banco de dados " + file_.string() + ": " + (db_ ? sqlite3_errmsg(db_) : "sem memória") +
                          " (" + doing + ")");
    }

private:
    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
};

// The new file beside the target that the copy is written to, 0600 from
// its creation; removed unless Keep()s.
class TPartialFile {
public:
    explicit TPartialFile(const std::filesystem::path& target) {
        // Same directory as the target, so the later rename stays within one file system. For
        // /b/loja.db the template is /b/.loja.db.parcial-XXXXXX, whose X's mkstemp replaces in
        // place.
        std::string name = (target.parent_path() / ("." + target.filename().string() + ".parcial-XXXXXX")).string();
        const int fd = mkstemp(name.data());
        if (fd < 0) FailErrno(target, "não foi possível criar o arquivo da cópia ao lado dele");
        fchmod(fd, S_IRUSR | S_IWUSR);
        close(fd);
        path_ = name;
    }
    // Also removes the side files SQLite may leave beside an unfinished copy. The error_code
    // overload keeps a missing file or a failed removal from throwing out of the destructor.
    ~TPartialFile() {
        if (kept_) return;
        std::error_code ignored;
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            std::filesystem::remove(path_.string() + suffix, ignored);
    }
    TPartialFile(const TPartialFile&) = delete;
    TPartialFile& operator=(const TPartialFile&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    void Keep() { kept_ = true; }

private:
    std::filesystem::path path_;
    bool kept_ = false;
};

void CheckTarget(const TBackupOptions& options) {
    std::error_code error;
    if (!std::filesystem::exists(options.Source, error))
        throw EStoreError("o banco de dados " + options.Source.string() + " não existe");
    if (!std::filesystem::exists(options.Target, error)) return;
    // Compares the files themselves, not the spelling of their paths, so a link to the source is
    // caught too. It comes before the Overwrite test because that option must not allow it.
    if (std::filesystem::equivalent(options.Source, options.Target, error))
        Fail(options.Target, "é o próprio banco de dados de origem");
    if (!options.Overwrite) Fail(options.Target, "o arquivo já existe (--overwrite o substitui)");
    // A database with its write-ahead log beside it is open, or was not
    // closed cleanly: replacing it would join the copy to another file's log.
    if (std::filesystem::exists(options.Target.string() + "-wal", error))
        Fail(options.Target, "está em uso ou não foi fechado (há um " + options.Target.filename().string() +
                                 "-wal ao lado dele); pare o servidor antes de substituí-lo");
}

// Copies every page of source into destination, reporting after each step.
TBackupProgress CopyPages(TConnection& source, TConnection& destination, const TBackupOptions& options) {
    // The deleter finishes the backup on every way out, a throw included, and so before the caller
    // closes the two connections.
    const std::unique_ptr<sqlite3_backup, decltype(&sqlite3_backup_finish)> backup(
        sqlite3_backup_init(destination.Handle(), "main", source.Handle(), "main"), &sqlite3_backup_finish);
    // SQLite records a failed init on the destination's connection, so the message is read from
    // there.
    if (!backup) destination.Fail("início da cópia");
    const std::uint64_t pageSize = std::stoull(source.Value("PRAGMA page_size"));
    TBackupProgress progress;
    int rc = SQLITE_OK;
    // SQLITE_OK means pages remain; a busy or locked step is tried again; SQLITE_DONE or another
    // error ends the loop.
    while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        rc = sqlite3_backup_step(backup.get(), options.PagesPerStep);
        const auto total = static_cast<std::uint64_t>(sqlite3_backup_pagecount(backup.get()));
        // With 3000 pages of 4096 bytes and 1024 per step, the first step leaves 1976 pages:
        // 4,194,304 of 12,288,000 bytes copied.
        progress = {(total - static_cast<std::uint64_t>(sqlite3_backup_remaining(backup.get()))) * pageSize,
                    total * pageSize};
        if (options.Progress) options.Progress(progress);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (rc != SQLITE_DONE) destination.Fail("cópia das páginas");
    return progress;
}

void SyncFile(const std::filesystem::path& file) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || fsync(fd) != 0) {
        // close may change errno, so the reason of the failed open or fsync is kept across it.
        const int saved = errno;
        if (fd >= 0) close(fd);
        errno = saved;
        FailErrno(file, "não foi possível gravar a cópia no disco");
    }
    close(fd);
}

// The partial file takes the target's name; without overwrite, only while
// no file has that name (a target made meanwhile is not replaced either).
void MoveInPlace(const TPartialFile& partial, const TBackupOptions& options) {
    // With RENAME_NOREPLACE the kernel tests for the name and renames in one step, leaving no gap
    // between the test in CheckTarget and the rename.
    const unsigned flags = options.Overwrite ? 0 : RENAME_NOREPLACE;
    if (renameat2(AT_FDCWD, partial.Path().c_str(), AT_FDCWD, options.Target.c_str(), flags) != 0) {
        if (errno == EEXIST) Fail(options.Target, "o arquivo já existe (--overwrite o substitui)");
        FailErrno(options.Target, "não foi possível dar o nome final à cópia");
    }
}

}  // namespace

TBackupProgress BackupStore(const TBackupOptions& options) {
    CheckTarget(options);
    TConnection source(options.Source, SQLITE_OPEN_READONLY);
    // One snapshot for the whole copy: every step reads within it.
    source.Execute("BEGIN");
    // BEGIN alone takes no snapshot in SQLite; the first read does. The count is not used: the
    // query is there to fix the snapshot before the copy starts.
    source.Value("SELECT count(*) FROM sqlite_schema");

    TPartialFile partial(options.Target);
    TBackupProgress copied;
    {
        // No SQLITE_OPEN_CREATE: TPartialFile has already made the file, with its private mode.
        // The block closes this connection before the file is synced and renamed.
        TConnection destination(partial.Path(), SQLITE_OPEN_READWRITE);
        copied = CopyPages(source, destination, options);
        if (const std::string check = destination.Value("PRAGMA quick_check"); check != "ok")
            Fail(options.Target, "a cópia não passou na verificação: " + check);
    }
    source.Execute("COMMIT");
    SyncFile(partial.Path());
    MoveInPlace(partial, options);
    // Only after the rename: if MoveInPlace throws, the destructor still removes the partial file.
    partial.Keep();
    return copied;
}

}  // namespace server
