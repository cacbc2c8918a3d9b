// pendencias-server: the application server and its admin and demo commands.
#include <CLI/CLI.hpp>

#include <iostream>

#include "Commands.h"
#include "rpc/ReplyMemory.h"

using namespace server;

namespace {

CLI::App* Command(CLI::App& app, const char* name, const char* description, std::string& db) {
    CLI::App* command = app.add_subcommand(name, description);
    command->add_option("--db", db, "the database file")->required();
    return command;
}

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

int main(int argc, char** argv) {
    // Before any thread starts: the allocator's settings are process-wide.
    BoundReplyMemory();
    CLI::App app{
        "The application server of the screen Pendências de Manifestação, with its admin commands.\n"
        "Passwords are read from the terminal (without echo) or from standard input, never from the "
        "command line."};
    app.require_subcommand(1);

    TInitOptions init;
    auto* initCommand =
        Command(app, "init", "create a database, or bring an existing one's schema up to date", init.Db);
    initCommand->add_option("--password-iterations", init.PasswordIterations,
                            "PBKDF2 iterations for passwords set from now on (lower only for test databases)");

    TAddOperatorOptions op;
    auto* opCommand =
        Command(app, "add-operator", "add an operator; the password is read from the terminal or stdin", op.Db);
    opCommand->add_option("--login", op.Login, "the operator's login")->required();
    opCommand->add_flag("--may-open", op.MayOpen, "the operator may open the screen");
    opCommand->add_flag("--may-conclude", op.MayConclude, "the operator may conclude manifestations");

    TAddCompanyOptions company;
    auto* companyCommand = Command(app, "add-company", "add a company", company.Db);
    companyCommand->add_option("--code", company.Code, "two digits")->required();
    companyCommand->add_option("--name", company.Name, "at most 40 characters")->required();

    TAddIeOptions ie;
    auto* ieCommand = Command(app, "add-ie", "add a state registration (IE) of a company", ie.Db);
    ieCommand->add_option("--company", ie.Company, "the company's code")->required();
    ieCommand->add_option("--ie", ie.Ie, "at most 16 characters")->required();
    ieCommand->add_option("--closing-day", ie.ClosingDay, "day of the month manifestations close (1-31)")->required();
    ieCommand->add_option("--closing-date", ie.ClosingDate,
                          "the closing in force, YYYY-MM-DD (default: the next closing day, today included)");
    ieCommand->add_option("--time-zone", ie.TimeZone, "the zone of 'today'")->capture_default_str();

    TImportNotesOptions import;
    auto* importCommand = Command(app, "import-notes", "import received notes from a CSV file, all or none", import.Db);
    importCommand->add_option("--csv", import.Csv, "the CSV file (docs/server.md)")->required();

    TSeedDemoOptions demo;
    auto* demoCommand = Command(app, "seed-demo", "fill a new database with demo data closing today", demo.Db);
    demoCommand->add_option("--operator", demo.Operator, "the demo operator's login")->capture_default_str();
    demoCommand->add_option("--time-zone", demo.TimeZone, "the zone of 'today'")->capture_default_str();

    TServeOptions serve;
    auto* serveCommand = Command(app, "serve", "serve the screen's clients until SIGINT or SIGTERM", serve.Db);
    serveCommand->add_option("--listen", serve.Listen, "the address to listen on")->capture_default_str();
    serveCommand->add_option("--port", serve.Port, "the port; 0 lets the system pick one")->capture_default_str();
    serveCommand->add_option("--time-zone", serve.TimeZone, "the zone of 'today'")->capture_default_str();
    serveCommand
        ->add_option("--packet-builders", serve.PacketBuilders,
                     "threads that build the data packets of long lists, started with the server")
        ->capture_default_str()
        ->check(CLI::Range(1u, 64u));
    serveCommand
        ->add_option("--reply-memory-mib", serve.ReplyMemoryMib,
                     "MiB of replies being built or waiting to be sent; further calls wait for room")
        ->capture_default_str()
        ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 20));

    if (RefuseUnknownCommand(app, argc, argv)) return 2;
    CLI11_PARSE(app, argc, argv);
    try {
        if (initCommand->parsed())
            InitCommand(init);
        else if (opCommand->parsed())
            AddOperatorCommand(op);
        else if (companyCommand->parsed())
            AddCompanyCommand(company);
        else if (ieCommand->parsed())
            AddIeCommand(ie);
        else if (importCommand->parsed())
            ImportNotesCommand(import);
        else if (demoCommand->parsed())
            SeedDemoCommand(demo);
        else if (serveCommand->parsed())
            ServeCommand(serve);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "pendencias-server: " << e.what() << std::endl;
        return 1;
    }
}
