/*
 * Adds the backup command, which copies a SQLite store to another file. Backup refuses other
 * engines, has BackupStore make the copy while a callback reports progress, then records the copy
 * in the source store's audit trail and prints the result. Progress goes to standard error and the
 * result to standard output.
 */
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "CommandAudit.h"
#include "Commands.h"
#include "contract/EServerError.h"
#include "log/Escaped.h"
#include "store/StoreBackup.h"
#include "store/TStore.h"
#include "store/TStoreEngine.h"

namespace server {

namespace {

// Stores below this size are copied in a moment: no progress lines.
constexpr std::uint64_t kProgressFromBytes = 64ull << 20;

struct TBackupCommandOptions {
    std::string Db, To;
    bool Overwrite = false;
};

std::string Mib(std::uint64_t bytes) { return std::to_string((bytes + (1 << 19)) >> 20) + " MiB"; }

// One line on standard error at each tenth of a large store.
std::function<void(const TBackupProgress&)> ProgressLines() {
    // The last tenth shown lives in the closure, so each call of ProgressLines starts a count of
    // its own.
    return [shown = 0](const TBackupProgress& progress) mutable {
        // This also keeps a total of zero away from the division below.
        if (progress.TotalBytes < kProgressFromBytes) return;
        const int tenth = static_cast<int>(progress.CopiedBytes * 10 / progress.TotalBytes);
        // With 35 of 100 MiB copied, tenth is 3 and the line says 30%; nothing more is printed
        // until 40 MiB. A jump over several tenths prints one line, for the last of them.
        if (tenth <= shown) return;
        shown = tenth;
        std::cerr << "cópia: " << tenth * 10 << "% (" << Mib(progress.CopiedBytes) << " de " << Mib(progress.TotalBytes)
                  << ")" << std::endl;
    };
}

void Backup(const TBackupCommandOptions& options) {
    if (EngineOf(options.Db) != TStoreEngineKind::Sqlite)
        throw EServerError(
            "backup copia um banco de dados SQLite; um banco PostgreSQL se copia com as "
            "ferramentas dele: pg_dump --format=custom, com o servidor em uso (docs/server.md)");
    TBackupOptions backup;
    backup.Source = options.Db;
    backup.Target = options.To;
    backup.Overwrite = options.Overwrite;
    backup.Progress = ProgressLines();
    const TBackupProgress copied = BackupStore(backup);
    // A copy over an existing file may be a store restored from a backup.
    TStore store({options.Db, false});
    // Recorded in the source after the copy has ended, so a failed copy leaves no audit line and a
    // finished one does not contain its own.
    AuditCommand(store, "cópia de segurança de " + Escaped(options.Db) + " gravada em " + Escaped(options.To) +
                            (options.Overwrite ? " (substituindo o que havia)" : ""));
    std::cout << "cópia de segurança de " << options.Db << " gravada em " << options.To << " ("
              << Mib(copied.TotalBytes) << ")" << std::endl;
}

}  // namespace

void AddBackupCommands(CLI::App& app) {
    auto options = std::make_shared<TBackupCommandOptions>();
    auto* backup = AddDatabaseCommand(
        app, "backup",
        "grava uma cópia consistente do banco de dados, mesmo com o servidor em uso; a cópia é criada com modo 0600",
        options->Db);
    backup->add_option("--to", options->To, "o arquivo da cópia")->required();
    backup->add_flag("--overwrite", options->Overwrite, "substitui o arquivo da cópia, se já existir");
    backup->callback([options] { Backup(*options); });
}

}  // namespace server
