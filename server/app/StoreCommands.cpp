/*
 * Creates or upgrades a database from the command line, and lends other commands the check that
 * refuses a store other users can read. Parsing fills a TInitOptions; the callback then runs Init,
 * which checks, opens, changes the password iterations if asked, and reports the schema version.
 */
#include <iostream>
#include <memory>
#include <optional>

#include "CommandAudit.h"
#include "Commands.h"
#include "EUsageError.h"
#include "rpc/RpcLog.h"
#include "store/EStoreError.h"
#include "store/StoreFiles.h"
#include "store/TStore.h"

namespace server {

namespace {

struct TInitOptions {
    std::string Db;
    std::optional<int> PasswordIterations;
    bool AllowReadableStore = false;
};

void Init(const TInitOptions& options) {
    // Checked before the store is opened, so a refused database is left as it was.
    RequirePrivateStoreUnlessAllowed(options.Db, options.AllowReadableStore);
    TStore store({options.Db, true});
    if (options.PasswordIterations) {
        // Read before the change, since the audit line shows both: from 1000 to 2000 it ends in
        // "1000 -> 2000".
        const int before = store.PasswordIterations();
        store.SetPasswordIterations(*options.PasswordIterations);
        AuditCommand(store, "iterações de senha do banco " + Escaped(options.Db) + ": " + std::to_string(before) +
                                " -> " + std::to_string(*options.PasswordIterations));
    }
    std::cout << "banco de dados " << options.Db << " na versão " << store.SchemaVersion() << " do esquema"
              << std::endl;
}

}  // namespace

void RequirePrivateStoreUnlessAllowed(const std::string& database, bool allowReadable) {
    if (allowReadable) return;
    try {
        RequirePrivateStore(database);
    } catch (const EStoreError& e) {
        // Only EStoreError becomes the setup's mistake; other exceptions pass unchanged.
        throw EUsageError(e.what());
    }
}

void AddAllowReadableStoreFlag(CLI::App& command, bool& allow) {
    command.add_flag("--allow-readable-store", allow,
                     "aceita um banco de dados que outros usuários podem ler (ele guarda os hashes das senhas)");
}

void AddStoreCommands(CLI::App& app) {
    // Shared because parsing and the callback come after this returns; the callback's copy keeps
    // alive the fields CLI11 refers to.
    auto options = std::make_shared<TInitOptions>();
    auto* init =
        AddDatabaseCommand(app, "init", "cria um banco de dados, ou atualiza o esquema de um existente", options->Db);
    init->add_option("--password-iterations", options->PasswordIterations,
                     "iterações do PBKDF2 das senhas definidas daqui em diante (menos só em bancos de teste)");
    AddAllowReadableStoreFlag(*init, options->AllowReadableStore);
    init->callback([options] { Init(*options); });
}

}  // namespace server
