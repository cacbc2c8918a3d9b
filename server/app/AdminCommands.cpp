/*
 * Carries out the admin commands that set up a database and fill it with operators, companies, IEs
 * and notes. Each function takes its parsed options, opens the store, makes its checks, writes,
 * and confirms on standard output. Errors leave as exceptions, so a confirmation is printed only
 * after the work is done. Questions to the user come after the checks that could make them
 * pointless.
 */
#include <fstream>
#include <iostream>

#include "Commands.h"
#include "admin/DemoSeed.h"
#include "admin/NoteImport.h"
#include "admin/PasswordInput.h"
#include "auth/PasswordHashing.h"
#include "contract/EServerError.h"
#include "store/ClosingRule.h"
#include "store/DateText.h"
#include "store/FieldRules.h"
#include "store/TStore.h"
#include "store/TSystemClock.h"

namespace server {

namespace {

// For commands that work on a database already set up; InitCommand and SeedDemoCommand pass true
// in the second place instead.
TStoreOptions Existing(const std::string& db) { return {db, false}; }

// A date given outright wins over the one derived from the closing day. The derived one starts
// from today in the zone of the options, because near midnight the same instant falls on different
// dates in different zones.
TDateTime ClosingDate(const TAddIeOptions& options) {
    if (!options.ClosingDate) return FirstClosingOnOrAfter(options.ClosingDay, TSystemClock(options.TimeZone).Today());
    const auto date = ParseDate(*options.ClosingDate);
    if (!date) throw EServerError("closing date '" + *options.ClosingDate + "' is not a date like 2026-01-31");
    return *date;
}

}  // namespace

void InitCommand(const TInitOptions& options) {
    TStore store({options.Db, true});
    // Without the option, the count already in the store is left alone.
    if (options.PasswordIterations) store.SetPasswordIterations(*options.PasswordIterations);
    std::cout << "database " << options.Db << " is at schema version " << store.SchemaVersion() << std::endl;
}

void AddOperatorCommand(const TAddOperatorOptions& options) {
    // Checked before the store is opened, so an unfit login costs nothing.
    CheckText("login", options.Login, kLoginMax);
    TStore store(Existing(options.Db));
    // Comes before the password prompt, so nobody types a password twice for a login that is
    // taken.
    if (store.FindOperator(options.Login)) throw EServerError("operator '" + options.Login + "' already exists");
    const std::string password = ReadNewPassword(options.Login);
    // Hashed with the iteration count set in this store, which InitCommand can change; the store
    // receives the hash, not the password.
    store.AddOperator({options.Login, HashPassword(password, store.PasswordIterations()), options.MayOpen,
                       options.MayConclude});
    std::cout << "operator " << options.Login << " added" << std::endl;
}

void AddCompanyCommand(const TAddCompanyOptions& options) {
    TStore store(Existing(options.Db));
    store.AddCompany({options.Code, options.Name});
    std::cout << "company " << options.Code << " added" << std::endl;
}

void AddIeCommand(const TAddIeOptions& options) {
    TStore store(Existing(options.Db));
    // Worked out before the insert, so a date that does not parse adds no IE.
    const TDateTime closing = ClosingDate(options);
    store.AddStateRegistration({options.Company, options.Ie, options.ClosingDay, closing});
    std::cout << "IE " << options.Ie << " of company " << options.Company << " added, closing on "
              << FormatDate(closing) << std::endl;
}

void ImportNotesCommand(const TImportNotesOptions& options) {
    TStore store(Existing(options.Db));
    // Opened in binary so that the bytes reach the import unchanged; decoding them is its task.
    std::ifstream csv(options.Csv, std::ios::binary);
    if (!csv) throw EServerError("cannot read " + options.Csv);
    try {
        const std::size_t count = ImportNotesCsv(store, csv);
        std::cout << "imported " << count << " notes from " << options.Csv << std::endl;
    } catch (const EImportError& e) {
        constexpr std::size_t kShown = 100;
        const auto& problems = e.Problems();
        // Prints at most kShown problems, each as file:line: message. With 130 of them, 100 are
        // listed and followed by "... and 30 more"; the EServerError thrown afterwards makes the
        // command fail.
        for (std::size_t i = 0; i < problems.size() && i < kShown; ++i)
            std::cerr << options.Csv << ":" << problems[i].Line << ": " << problems[i].Message << '\n';
        if (problems.size() > kShown) std::cerr << "... and " << problems.size() - kShown << " more\n";
        throw EServerError(options.Csv + " refused with " + std::to_string(problems.size()) +
                           " bad line(s); nothing was imported");
    }
}

void SeedDemoCommand(const TSeedDemoOptions& options) {
    const TSystemClock clock(options.TimeZone);
    TStore store({options.Db, true});
    // Runs before the password is asked for, so a database that cannot take the demo is refused at
    // once.
    CheckDemoPossible(store, options.Operator);
    const std::string password = ReadNewPassword(options.Operator);
    const TDemoSummary summary = SeedDemo(store, clock.Now(), options.Operator, password);
    std::cout << "demo database " << options.Db << ": " << summary.Companies << " companies, "
              << summary.StateRegistrations << " IEs closing on " << FormatDate(clock.Today()) << ", " << summary.Notes
              << " notes; operator " << options.Operator << std::endl;
}

}  // namespace server
