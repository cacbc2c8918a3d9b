// pendencias-server: the application server and its admin and demo commands.
#include <CLI/CLI.hpp>

#include <iostream>

#include "CommandLineTexts.h"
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
    std::cerr << "pendencias-server: comando desconhecido '" << argv[1] << "' (comandos: " << known << ")" << std::endl;
    return true;
}

}  // namespace

namespace server {

CLI::App* AddDatabaseCommand(CLI::App& app, const char* name, const char* description, std::string& db) {
    CLI::App* command = app.add_subcommand(name, description);
    UsePortugueseTexts(*command);
    command->add_option("--db", db, "o arquivo do banco de dados")->required();
    return command;
}

}  // namespace server

int main(int argc, char** argv) {
    // Before any thread starts: the allocator's settings are process-wide.
    BoundReplyMemory();
    CLI::App app{
        "O servidor de aplicação da tela Pendências de Manifestação, com seus comandos de administração.\n"
        "As senhas são lidas do terminal (sem eco) ou da entrada padrão, nunca da linha de comando."};
    UsePortugueseTexts(app);
    app.require_subcommand(1);
    AddStoreCommands(app);
    AddOperatorCommands(app);
    AddCompanyCommands(app);
    AddIeCommands(app);
    AddConclusionCommands(app);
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
