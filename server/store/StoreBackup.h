#pragma once
// A consistent copy of a store that may be in use, made with SQLite's online
// backup (sqlite3_backup_*). The copy is read within one read transaction of
// the source, so it is the store as it stood when the copy began, however
// much is written meanwhile: in WAL mode writers go on, and the copy never
// has to start over. It is written to a new file beside the target, created
// 0600, checked (PRAGMA quick_check) and synced, and only then takes the
// target's name, so a copy that fails half way leaves no file that looks
// like a backup. An existing target is replaced only when asked, and never
// when it is the source itself or a database in use (its -wal beside it):
// restoring a backup over a store is the same copy, made while the server
// is stopped.
#include <cstdint>
#include <filesystem>
#include <functional>

namespace server {

struct TBackupProgress {
    std::uint64_t CopiedBytes = 0;
    std::uint64_t TotalBytes = 0;
};

struct TBackupOptions {
    std::filesystem::path Source;
    std::filesystem::path Target;
    bool Overwrite = false;
    // Pages copied per step; the read transaction spans all the steps.
    int PagesPerStep = 1024;
    // Called after each step.
    std::function<void(const TBackupProgress&)> Progress;
};

// Throws EStoreError naming the file and what failed; the target is then
// left as it was.
TBackupProgress BackupStore(const TBackupOptions& options);

}  // namespace server
