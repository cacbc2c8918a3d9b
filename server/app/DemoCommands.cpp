/*
 * Fills a database with demonstration data and an operator to log in with. The operator's login
 * comes from an option, but the password is read while the command runs. One clock, in the chosen
 * zone, supplies both the moment given to SeedDemo and the closing date shown at the end.
 */
#include <iostream>
#include <memory>

#include "CommandAudit.h"
#include "Commands.h"
#include "admin/DemoSeed.h"
#include "admin/PasswordInput.h"
#include "rpc/RpcLog.h"
#include "store/DateText.h"
#include "store/TStore.h"
#include "store/TSystemClock.h"

namespace server {

namespace {

struct TSeedDemoOptions {
    std::string Db, Operator = "demo";
    std::string TimeZone = kDefaultTimeZone;
};

void SeedDemoDatabase(const TSeedDemoOptions& options) {
    const TSystemClock clock(options.TimeZone);
    TStore store({options.Db, true});
    // Comes before the password is read, so that nobody types one for a database or login that is
    // then refused.
    CheckDemoPossible(store, options.Operator);
    const std::string password = ReadNewPassword(options.Operator);
    const TDemoSummary summary = SeedDemo(store, clock.Now(), options.Operator, password);
    // Neither this line nor the output below includes the password; it is passed only to SeedDemo.
    AuditCommand(store, "banco de demonstração " + Escaped(options.Db) +
                            " preenchido: " + std::to_string(summary.Companies) + " empresas, " +
                            std::to_string(summary.StateRegistrations) + " IEs, " + std::to_string(summary.Notes) +
                            " notas, operador " + Escaped(options.Operator));
    std::cout << "banco de demonstração " << options.Db << ": " << summary.Companies << " empresas, "
              << summary.StateRegistrations << " IEs com fechamento em " << FormatDate(clock.Today()) << ", "
              << summary.Notes << " notas; operador " << options.Operator << std::endl;
}

}  // namespace

void AddDemoCommands(CLI::App& app) {
    auto options = std::make_shared<TSeedDemoOptions>();
    auto* seed = AddDatabaseCommand(app, "seed-demo",
                                    "preenche um banco novo com dados de demonstração que fecham hoje", options->Db);
    seed->add_option("--operator", options->Operator, "o login do operador de demonstração")->capture_default_str();
    seed->add_option("--time-zone", options->TimeZone, "o fuso horário de 'hoje'")
        ->capture_default_str()
        ->check(KnownTimeZone());
    // The lambda holds a copy of the shared_ptr, which keeps the options alive until the command
    // runs.
    seed->callback([options] { SeedDemoDatabase(*options); });
}

}  // namespace server
