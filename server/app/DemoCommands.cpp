#include <iostream>
#include <memory>

#include "Commands.h"
#include "admin/DemoSeed.h"
#include "admin/PasswordInput.h"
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
    CheckDemoPossible(store, options.Operator);
    const std::string password = ReadNewPassword(options.Operator);
    const TDemoSummary summary = SeedDemo(store, clock.Now(), options.Operator, password);
    std::cout << "demo database " << options.Db << ": " << summary.Companies << " companies, "
              << summary.StateRegistrations << " IEs closing on " << FormatDate(clock.Today()) << ", " << summary.Notes
              << " notes; operator " << options.Operator << std::endl;
}

}  // namespace

void AddDemoCommands(CLI::App& app) {
    auto options = std::make_shared<TSeedDemoOptions>();
    auto* seed = AddDatabaseCommand(app, "seed-demo", "fill a new database with demo data closing today", options->Db);
    seed->add_option("--operator", options->Operator, "the demo operator's login")->capture_default_str();
    seed->add_option("--time-zone", options->TimeZone, "the zone of 'today'")->capture_default_str();
    seed->callback([options] { SeedDemoDatabase(*options); });
}

}  // namespace server
