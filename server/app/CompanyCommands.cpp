#include <iostream>
#include <memory>
#include <optional>

#include "Commands.h"
#include "contract/EServerError.h"
#include "store/ClosingRule.h"
#include "store/DateText.h"
#include "store/TStore.h"
#include "store/TSystemClock.h"

namespace server {

namespace {

struct TAddCompanyOptions {
    std::string Db, Code, Name;
};
struct TAddIeOptions {
    std::string Db, Company, Ie;
    int ClosingDay = 0;
    std::optional<std::string> ClosingDate;
    std::string TimeZone = kDefaultTimeZone;
};

void AddCompany(const TAddCompanyOptions& options) {
    TStore store({options.Db, false});
    store.AddCompany({options.Code, options.Name});
    std::cout << "company " << options.Code << " added" << std::endl;
}

TDateTime ClosingDate(const TAddIeOptions& options) {
    if (!options.ClosingDate) return FirstClosingOnOrAfter(options.ClosingDay, TSystemClock(options.TimeZone).Today());
    const auto date = ParseDate(*options.ClosingDate);
    if (!date) throw EServerError("closing date '" + *options.ClosingDate + "' is not a date like 2026-01-31");
    return *date;
}

void AddIe(const TAddIeOptions& options) {
    TStore store({options.Db, false});
    const TDateTime closing = ClosingDate(options);
    store.AddStateRegistration({options.Company, options.Ie, options.ClosingDay, closing});
    std::cout << "IE " << options.Ie << " of company " << options.Company << " added, closing on "
              << FormatDate(closing) << std::endl;
}

void AddCompanyCommand(CLI::App& app) {
    auto options = std::make_shared<TAddCompanyOptions>();
    auto* add = AddDatabaseCommand(app, "add-company", "add a company", options->Db);
    add->add_option("--code", options->Code, "two digits")->required();
    add->add_option("--name", options->Name, "at most 40 characters")->required();
    add->callback([options] { AddCompany(*options); });
}

void AddIeCommand(CLI::App& app) {
    auto options = std::make_shared<TAddIeOptions>();
    auto* add = AddDatabaseCommand(app, "add-ie", "add a state registration (IE) of a company", options->Db);
    add->add_option("--company", options->Company, "the company's code")->required();
    add->add_option("--ie", options->Ie, "at most 16 characters")->required();
    add->add_option("--closing-day", options->ClosingDay, "day of the month manifestations close (1-31)")->required();
    add->add_option("--closing-date", options->ClosingDate,
                    "the closing in force, YYYY-MM-DD (default: the next closing day, today included)");
    add->add_option("--time-zone", options->TimeZone, "the zone of 'today'")->capture_default_str();
    add->callback([options] { AddIe(*options); });
}

}  // namespace

void AddCompanyCommands(CLI::App& app) {
    AddCompanyCommand(app);
    AddIeCommand(app);
}

}  // namespace server
