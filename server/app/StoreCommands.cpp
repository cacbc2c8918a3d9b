#include <iostream>
#include <memory>
#include <optional>

#include "Commands.h"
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
    if (!options.AllowReadableStore) RequirePrivateStore(options.Db);
    TStore store({options.Db, true});
    if (options.PasswordIterations) store.SetPasswordIterations(*options.PasswordIterations);
    std::cout << "database " << options.Db << " is at schema version " << store.SchemaVersion() << std::endl;
}

}  // namespace

void AddAllowReadableStoreFlag(CLI::App& command, bool& allow) {
    command.add_flag("--allow-readable-store", allow,
                     "use a database file that other users may read (it holds the password hashes)");
}

void AddStoreCommands(CLI::App& app) {
    auto options = std::make_shared<TInitOptions>();
    auto* init =
        AddDatabaseCommand(app, "init", "create a database, or bring an existing one's schema up to date", options->Db);
    init->add_option("--password-iterations", options->PasswordIterations,
                     "PBKDF2 iterations for passwords set from now on (lower only for test databases)");
    AddAllowReadableStoreFlag(*init, options->AllowReadableStore);
    init->callback([options] { Init(*options); });
}

}  // namespace server
