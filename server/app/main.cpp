// pendencias-server: the application server and its admin and demo commands.
#include <CLI/CLI.hpp>

#include <iostream>

#include "CommandConfig.h"
#include "Commands.h"
#include "EUsageError.h"
#include "commandline/CommandLineTexts.h"
#include "log/AuditLog.h"
#include "log/Log.h"
#include "rpc/ReplyMemory.h"
#include "store/FieldRules.h"

using namespace server;

namespace {

// The exit codes, as docs/server.md and --help give them; no other code
// leaves the program (CLI11's own, 100 and up, are mapped to kExitUsage).
constexpr int kExitSuccess = 0;
constexpr int kExitFailed = 1;  // the command ran and failed
constexpr int kExitUsage = 2;   // the command line or the config file cannot be used

constexpr const char* kExitCodesHelp =
    "Códigos de saída: 0 o comando foi concluído; 1 o comando falhou (a mensagem diz por quê); "
    "2 linha de comando ou arquivo de configuração inválido (também opções que não andam juntas, fuso "
    "horário desconhecido, certificado ausente ou inutilizável).\n";

// Why the program stops: a plain message for the person at the terminal, an
// error line of the journal under systemd.
void ReportFailure(const std::string& message) {
    if (LogGoesToJournal())
        LogError(message);
    else
        std::cerr << message << std::endl;
}

// CLI11 only says that a command is required when the first word is none.
bool RefuseUnknownCommand(CLI::App& app, int argc, char** argv) {
    if (argc < 2 || argv[1][0] == '-') return false;
    std::string known;
    for (const CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
        if (command->get_name() == argv[1]) return false;
        known += (known.empty() ? "" : ", ") + command->get_name();
    }
    ReportFailure("pendencias-server: comando desconhecido " + Quoted(argv[1]) + " (comandos: " + known + ")");
    return true;
}

void AddLogLevelOption(CLI::App& app) {
    app.add_option_function<std::string>(
           "--log-level", [](const std::string& name) { SetLogThreshold(*ParseLogLevel(name)); },
           "linhas do log a partir deste nível: error, warning, info (padrão) ou debug")
        ->type_name("NÍVEL")
        ->check(CLI::IsMember({"error", "warning", "info", "debug"}));
}

// The audit trail goes to the system log unless --no-system-log says not:
// for tests, and for a machine that keeps the trail otherwise.
void AddSystemLogOption(CLI::App& app) {
    SetAuditToSystemLog(true);
    app.add_flag_callback(
        "--no-system-log", [] { SetAuditToSystemLog(false); },
        "não escreve as linhas de auditoria no log do sistema (syslog, authpriv); elas continuam no log e "
        "no banco");
}

// Help and --version end the parse as CLI11 "errors" that succeed; every
// other parse error is a usage error. A config file's error names the file.
int ExitOnParseError(CLI::App& app, const CLI::ParseError& error) {
    if (dynamic_cast<const CLI::Success*>(&error)) return app.exit(error) == 0 ? kExitSuccess : kExitUsage;
    const std::string file = app.get_config_ptr()->as<std::string>();
    const auto config = std::dynamic_pointer_cast<TCommandConfig>(app.get_config_formatter_base());
    const std::string place = config ? config->PlaceOf(error.what()) : "";
    if (dynamic_cast<const CLI::ConfigError*>(&error))
        ReportFailure("pendencias-server: arquivo de configuração " + file + ": " +
                      PortugueseParseMessage(error.what()));
    else if (!place.empty())
        ReportFailure("pendencias-server: arquivo de configuração " + file + ", " + place + ": " +
                      PortugueseParseMessage(error.what()));
    else
        ReportFailure("pendencias-server: " + PortugueseParseMessage(error.what()) +
                      " (use --help para ver as opções)");
    return kExitUsage;
}

}  // namespace

namespace server {

CLI::App* AddDatabaseCommand(CLI::App& app, const char* name, const char* description, std::string& db) {
    CLI::App* command = app.add_subcommand(name, description);
    UsePortugueseTexts(*command);
    command
        ->add_option("--db", db,
                     "o banco de dados: um arquivo SQLite, ou postgresql://... (uma string de conexão do libpq, "
                     "sem senha)")
        ->required();
    return command;
}

}  // namespace server

int main(int argc, char** argv) {
    // Before any thread starts: the allocator's settings are process-wide.
    BoundReplyMemory();
    CLI::App app{
        "O servidor de aplicação da tela Pendências de Manifestação, com seus comandos de administração.\n"
        "As senhas são lidas do terminal (sem eco) ou da entrada padrão, nunca da linha de comando.",
        "pendencias-server"};
    UsePortugueseTexts(app);
    app.footer(kExitCodesHelp);
    // The program's own options (--config, --log-level, --version) are also
    // taken after the command's name.
    app.fallthrough();
    app.set_version_flag("--version", "pendencias-server " PM_VERSION, "mostra a versão do programa e sai");
    AddConfigFile(app, PM_SYSCONFDIR "/pendencias/server.ini");
    AddLogLevelOption(app);
    AddSystemLogOption(app);
    app.require_subcommand(1);
    AddStoreCommands(app);
    AddBackupCommands(app);
    AddOperatorCommands(app);
    AddCompanyCommands(app);
    AddIeCommands(app);
    AddConclusionCommands(app);
    AddAuditCommands(app);
    AddImportCommands(app);
    AddDemoCommands(app);
    AddCertificateCommands(app);
    AddNoteCommands(app);
    AddServeCommand(app);
    AddFetchCommands(app);
    AddManifestCommands(app);

    if (RefuseUnknownCommand(app, argc, argv)) return kExitUsage;
    try {
        // The chosen command runs inside parse, from its callback.
        app.parse(argc, argv);
        return kExitSuccess;
    } catch (const CLI::ParseError& e) {
        return ExitOnParseError(app, e);
    } catch (const EUsageError& e) {
        ReportFailure(std::string("pendencias-server: ") + e.what());
        return kExitUsage;
    } catch (const std::exception& e) {
        ReportFailure(std::string("pendencias-server: ") + e.what());
        return kExitFailed;
    }
}
