// pendencias-server: the application server and its admin and demo commands.
#include <CLI/CLI.hpp>

#include <iostream>

#include "Commands.h"
#include "rpc/ReplyMemory.h"

using namespace server;

namespace {

// CLI11 only says that a command is required when the first word is none.
bool RefuseUnknownCommand(CLI::App& app, int argc, char** argv) {
    if (argc < 2 || argv[1][0] == '-') return false;
    std::string known;
    for (const CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
        if (command->get_name() == argv[1]) return false;
        known += (known.empty() ? "" : ", ") + command->get_name();
    }
    std::cerr << "pendencias-server: unknown command '" << argv[1] << "' (commands: " << known << ")" << std::endl;
    return true;
}

}  // namespace

namespace server {

CLI::App* AddDatabaseCommand(CLI::App& app, const char* name, const char* description, std::string& db) {
    CLI::App* command = app.add_subcommand(name, description);
    command->add_option("--db", db, "the database file")->required();
    return command;
}

}  // namespace server

int main(int argc, char** argv) {
    // Before any thread starts: the allocator's settings are process-wide.
    BoundReplyMemory();
    CLI::App app{
        "The application server of the screen Pendências de Manifestação, with its admin commands.\n"
        "Passwords are read from the terminal (without echo) or from standard input, never from the "
        "command line."};
    app.require_subcommand(1);
    AddStoreCommands(app);
    AddOperatorCommands(app);
    AddCompanyCommands(app);
    AddImportCommands(app);
    AddDemoCommands(app);
    AddServeCommand(app);

    if (RefuseUnknownCommand(app, argc, argv)) return 2;
    try {
        // The chosen command runs inside parse, from its callback.
        CLI11_PARSE(app, argc, argv);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "pendencias-server: " << e.what() << std::endl;
        return 1;
    }
}
