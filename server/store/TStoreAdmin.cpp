// The store's settings, companies and state registrations, as the admin
// commands add, show, change and remove them.
#include "ClosingRule.h"
#include "Cnpj.h"
#include "DateText.h"
#include "FieldRules.h"
#include "IeComparison.h"
#include "TStore.h"
#include "contract/EServerError.h"
#include "contract/ServerMessages.h"

namespace server {

namespace {

constexpr const char* kPasswordIterations = "password_iterations";

// Whether sql yields at least one row. Just the first row is asked for, and the query is a
// temporary, so its statement is released before the caller runs the next one.
template <class... TArgs>
bool Exists(TStoreConnection& db, const std::string& sql, const TArgs&... args) {
    return db.Query(sql, args...).Step();
}

void CheckCompanyRegistered(TStoreConnection& db, std::string_view code) {
    if (!Exists(db, "SELECT 1 FROM companies WHERE code = ?1", code))
        throw EServerError("a empresa " + Quoted(code) + " não está cadastrada");
}

std::string Pair(std::string_view company, std::string_view ie) {
    return "a IE " + Quoted(ie) + " da empresa " + Quoted(company);
}

// CompanyRow reads these columns by position, so the two change together. The text ends after the
// FROM clause, for callers to append WHERE or ORDER BY. The counts are subqueries, not joins: a
// company without IEs or notes still gives a row with zeros, and the counts do not multiply each
// other (2 IEs joined with 3 notes would make 6 rows).
const std::string kCompanySummaries =
    "SELECT code, name, (SELECT count(*) FROM state_registrations s WHERE s.company = c.code), "
    "(SELECT count(*) FROM received_notes n WHERE n.company = c.code), manifestation_days, auto_ciencia "
    "FROM companies c ";

TCompanySummary CompanyRow(const TStoreQuery& row) {
    return {std::string(row.Text(0)), std::string(row.Text(1)),         row.Integer(2),
            row.Integer(3),           static_cast<int>(row.Integer(4)), row.Integer(5) != 0};
}

// Takes the caller's connection, so that a write reads the company in the same transaction in
// which it changes it. An unknown code throws, which rolls that transaction back.
TCompanySummary FindCompany(TStoreConnection& db, std::string_view code) {
    auto query = db.Query(kCompanySummaries + "WHERE code = ?1", code);
    if (!query.Step()) throw EServerError("a empresa " + Quoted(code) + " não está cadastrada");
    return CompanyRow(query);
}

// RegistrationRow reads columns 0 to 10 in this order. Column 5 says whether the closing now in
// force is itself concluded, while 8 and 9 cover the conclusions of all the IE's closings. Notes
// are split by their conclusion column: NULL is still awaiting, anything else is concluded.
const std::string kRegistrationSummaries =
    "SELECT sr.company, c.name, sr.ie, sr.closing_day, sr.closing_date, "
    "EXISTS (SELECT 1 FROM conclusions k WHERE k.company = sr.company AND k.ie = sr.ie "
    "AND k.closing_date = sr.closing_date), "
    "(SELECT count(*) FROM received_notes n WHERE n.company = sr.company AND n.ie = sr.ie "
    "AND n.conclusion IS NULL), "
    "(SELECT count(*) FROM received_notes n WHERE n.company = sr.company AND n.ie = sr.ie "
    "AND n.conclusion IS NOT NULL), "
    "(SELECT count(*) FROM conclusions k WHERE k.company = sr.company AND k.ie = sr.ie), "
    "(SELECT max(closing_date) FROM conclusions k WHERE k.company = sr.company AND k.ie = sr.ie), sr.cnpj "
    "FROM state_registrations sr JOIN companies c ON c.code = sr.company ";

TStateRegistrationSummary RegistrationRow(TStoreConnection& db, const TStoreQuery& row) {
    TStateRegistrationSummary summary{std::string(row.Text(0)),
                                      std::string(row.Text(1)),
                                      std::string(row.Text(2)),
                                      static_cast<int>(row.Integer(3)),
                                      StoredDateTime(row.Text(4), db.Name()),
                                      row.Integer(5) != 0,
                                      row.Integer(6),
                                      row.Integer(7),
                                      row.Integer(8),
                                      std::nullopt};
    // max() over no rows is NULL, so an IE without conclusions leaves LastConcludedClosing empty,
    // and CheckClosingDate then accepts any date.
    if (!row.IsNull(9)) summary.LastConcludedClosing = StoredDateTime(row.Text(9), db.Name());
    if (!row.IsNull(10)) summary.Cnpj = std::string(row.Text(10));
    return summary;
}

// An empty company stands for all of them: ?1 = '' is then true for every row and the comparison
// of codes no longer filters. Callers that mean one company must therefore not pass an empty code.
std::vector<TStateRegistrationSummary> FindRegistrations(TStoreConnection& db, std::string_view company) {
    std::vector<TStateRegistrationSummary> found;
    auto query =
        db.Query(kRegistrationSummaries + "WHERE ?1 = '' OR sr.company = ?1 ORDER BY sr.company, sr.ie", company);
    while (query.Step()) found.push_back(RegistrationRow(db, query));
    return found;
}

// ie as people write it, with or without its punctuation (IeComparison.h).
TStateRegistrationSummary FindRegistration(TStoreConnection& db, std::string_view company, std::string_view ie) {
    // The company is checked first, so that an unknown one is reported as such and not as a
    // missing IE.
    CheckCompanyRegistered(db, company);
    std::string problem;
    const std::string registered = RegisteredIe(db, company, ie, problem);
    if (registered.empty()) throw EServerError(problem);
    // Searches by the registered spelling, not by the one given: '12.345-6' finds the row kept as
    // '123456'. The summary returned carries the registered spelling too, and the callers use it
    // in their own statements.
    auto query = db.Query(kRegistrationSummaries + "WHERE sr.company = ?1 AND sr.ie = ?2", company, registered);
    if (!query.Step()) throw EServerError("a empresa " + Quoted(company) + " não tem a IE " + Quoted(ie));
    return RegistrationRow(db, query);
}

// The record of conclusions is append-only, and its entries name their IE:
// an IE with conclusions stays, and so do its concluded notes. Notes still
// awaiting conclusion go only with leave.
void CheckRemovable(const TStateRegistrationSummary& ie, const TRemovalLeave& leave) {
    if (ie.Conclusions > 0)
        throw EServerError(Pair(ie.Company, ie.Ie) + " tem " + std::to_string(ie.Conclusions) +
                           " conclusão(ões) no histórico, com " + std::to_string(ie.ConcludedNotes) +
                           " nota(s) concluída(s); o histórico nunca se apaga, então a IE não pode ser removida");
    if (ie.AwaitingNotes > 0 && !leave.AwaitingNotes)
        throw EServerError(Pair(ie.Company, ie.Ie) + " tem " + std::to_string(ie.AwaitingNotes) +
                           " nota(s) aguardando conclusão; para removê-las junto, use --with-notes");
}

// Deletes without asking: CheckRemovable must have passed first, as the DELETE takes the IE's
// notes whether concluded or not. The notes go before the IE because their foreign key refers to
// it. The result counts one IE and the notes deleted.
TRemoved RemoveRegistration(TStoreConnection& db, const TStateRegistrationSummary& ie) {
    const int notes = db.Run("DELETE FROM received_notes WHERE company = ?1 AND ie = ?2", ie.Company, ie.Ie);
    db.Run("DELETE FROM state_registrations WHERE company = ?1 AND ie = ?2", ie.Company, ie.Ie);
    return {1, notes};
}

// IEs that agree without punctuation are one (IeComparison.h): ie may not
// join another of the company's, but the one it corrects.
void CheckNoOtherIeLike(TStoreConnection& db, std::string_view company, std::string_view ie,
                        std::string_view corrected = {}) {
    // When an IE is added, corrected stays empty and any IE that agrees is refused. When one is
    // corrected, its own old spelling is let through, so '123456' can become '12.345-6' although
    // the two agree without punctuation.
    for (const std::string& same : RegisteredIes(db, company, ie))
        if (same != corrected)
            throw EServerError("a empresa " + Quoted(company) + " já tem a IE " + Quoted(same) + ", a mesma que " +
                               Quoted(ie) + " sem pontuação");
}

// A correction of the IE: the row is made anew under the new IE, its notes
// follow, and the old row goes (the notes' foreign key holds throughout).
void CorrectIe(TStoreConnection& db, const TStateRegistrationSummary& before, const std::string& ie) {
    CheckText("IE", ie, kIeMax);
    if (before.Conclusions > 0)
        throw EServerError(Pair(before.Company, before.Ie) + " tem " + std::to_string(before.Conclusions) +
                           " conclusão(ões) no histórico, que a nomeia e nunca se altera; cadastre a IE " + Quoted(ie) +
                           " com add-ie");
    // The same spelling is refused here with the plainer message; the check below catches the ones
    // that differ in punctuation alone.
    if (Exists(db, "SELECT 1 FROM state_registrations WHERE company = ?1 AND ie = ?2", before.Company, ie))
        throw EServerError("a empresa " + Quoted(before.Company) + " já tem a IE " + Quoted(ie));
    CheckNoOtherIeLike(db, before.Company, ie, before.Ie);
    // The CNPJ is unique: the new row takes it once the old one is gone.
    db.Run(
        "INSERT INTO state_registrations (company, ie, closing_day, closing_date) "
        "SELECT company, CAST(?3 AS TEXT), closing_day, closing_date FROM state_registrations "
        "WHERE company = ?1 AND ie = ?2",
        before.Company, before.Ie, ie);
    db.Run("UPDATE received_notes SET ie = ?3 WHERE company = ?1 AND ie = ?2", before.Company, before.Ie, ie);
    // Read from the table and not from before, which holds the values from the start of the
    // change: ChangeStateRegistration may already have set or cleared the CNPJ in this same
    // transaction.
    auto cnpj =
        db.Query("SELECT cnpj FROM state_registrations WHERE company = ?1 AND ie = ?2", before.Company, before.Ie);
    // Copied into a string of its own, because the text read from the query is a view and the
    // value is needed after the old row is deleted. No CNPJ gives nullopt, and the new row keeps
    // its NULL.
    const std::optional<std::string> kept =
        cnpj.Step() && !cnpj.IsNull(0) ? std::optional<std::string>(cnpj.Text(0)) : std::nullopt;
    db.Run("DELETE FROM state_registrations WHERE company = ?1 AND ie = ?2", before.Company, before.Ie);
    if (kept)
        db.Run("UPDATE state_registrations SET cnpj = ?3 WHERE company = ?1 AND ie = ?2", before.Company, ie, *kept);
}

// The CNPJ as written, in its kept form; fails naming it when it is none.
std::string CheckedCnpj(std::string_view written) {
    const std::string cnpj = NormalizedCnpj(written);
    if (const auto problem = CnpjProblem(cnpj)) throw EServerError(*problem);
    return cnpj;
}

// One CNPJ is the establishment of one IE at most: the distribution sends a
// CNPJ's notes to one company and IE.
void CheckCnpjFree(TStoreConnection& db, const std::string& cnpj, std::string_view company, std::string_view ie) {
    // At most one row can hold the CNPJ, since it is unique, so one Step is enough. When the
    // holder is the very pair asked about, the check passes: giving an IE the CNPJ it already has
    // is no error.
    auto holder = db.Query("SELECT company, ie FROM state_registrations WHERE cnpj = ?1", cnpj);
    if (holder.Step() && (holder.Text(0) != company || holder.Text(1) != ie))
        throw Refusal<TServerText::CnpjTaken>(Quoted(cnpj), Quoted(holder.Text(1)), Quoted(holder.Text(0)));
}

// The CNPJ a change sets (empty: takes away), checked, or the one before.
std::optional<std::string> CnpjAfter(TStoreConnection& db, const TStateRegistrationSummary& before,
                                     const std::string& written) {
    if (written.empty()) return std::nullopt;
    const std::string cnpj = CheckedCnpj(written);
    // Compared under the IE as it stands before any correction, since the row still has that name
    // at this point of the change.
    CheckCnpjFree(db, cnpj, before.Company, before.Ie);
    return cnpj;
}

// The concluded date itself is refused along with the earlier ones: with 30 June concluded, 30
// June and 15 June fail and 31 July passes.
void CheckClosingDate(const TStateRegistrationSummary& before, TDateTime date) {
    if (before.LastConcludedClosing && date <= *before.LastConcludedClosing)
        throw EServerError("o fechamento em vigor de " + Pair(before.Company, before.Ie) + " não pode ir para " +
                           FormatDate(date) + ": o fechamento de " + FormatDate(*before.LastConcludedClosing) +
                           " já foi concluído");
}

}  // namespace

int TStore::PasswordIterations() {
    // Stays as the answer when the settings table has no row for it.
    int iterations = kDefaultPasswordIterations;
    Read([&](TStoreConnection& db) {
        auto query = db.Query("SELECT value FROM settings WHERE name = ?1", kPasswordIterations);
        if (query.Step()) iterations = static_cast<int>(query.Integer(0));
    });
    return iterations;
}

void TStore::SetPasswordIterations(int iterations) {
    // Refused before a transaction is opened. The minimum itself is allowed: 1000 passes, 999
    // fails.
    if (iterations < kMinPasswordIterations)
        throw EServerError("as iterações de senha " + std::to_string(iterations) + " ficam abaixo do mínimo de " +
                           std::to_string(kMinPasswordIterations));
    // The first call inserts the row and later ones overwrite its value, so the setting keeps a
    // single row and the work can run again with the same result.
    Write([&](TStoreConnection& db) {
        db.Run(
            "INSERT INTO settings (name, value) VALUES (?1, ?2) "
            "ON CONFLICT (name) DO UPDATE SET value = excluded.value",
            kPasswordIterations, iterations);
    });
}

void TStore::AddCompany(const TCompany& company) {
    CheckCompanyCode(company.Code);
    CheckText("nome da empresa", company.Name, kCompanyNameMax);
    CheckManifestationDays(company.ManifestationDays);
    // The fields are checked before the transaction, as that needs no database. Whether the code
    // is taken is asked inside it, so that no other write can add the same code between the
    // question and the INSERT.
    Write([&](TStoreConnection& db) {
        if (Exists(db, "SELECT 1 FROM companies WHERE code = ?1", company.Code))
            throw EServerError("a empresa " + Quoted(company.Code) + " já existe");
        // The flag is stored as 1 or 0, and CompanyRow reads anything but 0 as true.
        db.Run("INSERT INTO companies (code, name, manifestation_days, auto_ciencia) VALUES (?1, ?2, ?3, ?4)",
               company.Code, company.Name, company.ManifestationDays, company.AutoCiencia ? 1 : 0);
    });
}

void TStore::AddStateRegistration(const TStateRegistration& registration) {
    CheckCompanyCode(registration.Company);
    CheckText("IE", registration.Ie, kIeMax);
    RequireClosingDay(registration.ClosingDay);
    // Brought to its kept form before the transaction, so that the search for another holder and
    // the stored value use the same text.
    const std::optional<std::string> cnpj =
        registration.Cnpj ? std::optional<std::string>(CheckedCnpj(*registration.Cnpj)) : std::nullopt;
    Write([&](TStoreConnection& db) {
        CheckCompanyRegistered(db, registration.Company);
        if (Exists(db, "SELECT 1 FROM state_registrations WHERE company = ?1 AND ie = ?2", registration.Company,
                   registration.Ie))
            throw EServerError("a empresa " + Quoted(registration.Company) + " já tem a IE " + Quoted(registration.Ie));
        CheckNoOtherIeLike(db, registration.Company, registration.Ie);
        if (cnpj) CheckCnpjFree(db, *cnpj, registration.Company, registration.Ie);
        db.Run("INSERT INTO state_registrations (company, ie, closing_day, closing_date) VALUES (?1, ?2, ?3, ?4)",
               registration.Company, registration.Ie, registration.ClosingDay, FormatDate(registration.ClosingDate));
        // The INSERT leaves the CNPJ NULL and this fills it in when there is one. Both are in one
        // transaction, so an IE is never left without the CNPJ it was added with.
        if (cnpj)
            db.Run("UPDATE state_registrations SET cnpj = ?3 WHERE company = ?1 AND ie = ?2", registration.Company,
                   registration.Ie, *cnpj);
    });
}

bool TStore::HasCompanies() {
    bool any = false;
    Read([&](TStoreConnection& db) { any = db.Query("SELECT 1 FROM companies LIMIT 1").Step(); });
    return any;
}

std::vector<TCompanySummary> TStore::Companies() {
    std::vector<TCompanySummary> companies;
    Read([&](TStoreConnection& db) {
        auto query = db.Query(kCompanySummaries + "ORDER BY code");
        while (query.Step()) companies.push_back(CompanyRow(query));
    });
    return companies;
}

TCompanySummary TStore::Company(std::string_view code) {
    TCompanySummary company;
    Read([&](TStoreConnection& db) { company = FindCompany(db, code); });
    return company;
}

// Fields the change leaves out are written back as just read, which lets one UPDATE serve every
// combination: a change of the name alone keeps the days and the flag. The values before are read
// in the write's own transaction, so what is returned is exactly what was replaced.
TCompanySummary TStore::ChangeCompany(std::string_view code, const TCompanyChange& change) {
    if (change.Name) CheckText("nome da empresa", *change.Name, kCompanyNameMax);
    if (change.ManifestationDays) CheckManifestationDays(*change.ManifestationDays);
    TCompanySummary before;
    Write([&](TStoreConnection& db) {
        before = FindCompany(db, code);
        db.Run("UPDATE companies SET name = ?2, manifestation_days = ?3, auto_ciencia = ?4 WHERE code = ?1", code,
               change.Name.value_or(before.Name), change.ManifestationDays.value_or(before.ManifestationDays),
               change.AutoCiencia.value_or(before.AutoCiencia) ? 1 : 0);
    });
    return before;
}

TRemoved TStore::RemoveCompany(std::string_view code, const TRemovalLeave& leave) {
    TRemoved removed;
    Write([&](TStoreConnection& db) {
        // The work may run more than once, and the counts below are added up: without this, a
        // second run over 2 IEs would report 4.
        removed = {};
        // Comes before FindRegistrations: an unknown code ends here and never reaches that
        // function, where an empty text would mean every company.
        const TCompanySummary company = FindCompany(db, code);
        const auto registrations = FindRegistrations(db, company.Code);
        if (!registrations.empty() && !leave.StateRegistrations)
            throw EServerError("a empresa " + Quoted(code) + " tem " + std::to_string(registrations.size()) +
                               " IE(s) e " + std::to_string(company.Notes) +
                               " nota(s); para remover as IEs junto, use --with-ies");
        // Every IE is checked before the first is removed, so one that has to stay refuses the
        // whole removal before anything is deleted.
        for (const auto& ie : registrations) CheckRemovable(ie, leave);
        for (const auto& ie : registrations) {
            const TRemoved one = RemoveRegistration(db, ie);
            removed.StateRegistrations += one.StateRegistrations;
            removed.Notes += one.Notes;
        }
        // Last, because the IEs refer to their company.
        db.Run("DELETE FROM companies WHERE code = ?1", code);
    });
    return removed;
}

std::vector<TStateRegistrationSummary> TStore::StateRegistrations(std::optional<std::string_view> company) {
    std::vector<TStateRegistrationSummary> found;
    Read([&](TStoreConnection& db) {
        // An unknown company fails here; without the check it would look like a company that has
        // no IEs.
        if (company) CheckCompanyRegistered(db, *company);
        found = FindRegistrations(db, company.value_or(""));
    });
    return found;
}

TStateRegistrationSummary TStore::StateRegistration(std::string_view company, std::string_view ie) {
    TStateRegistrationSummary found;
    Read([&](TStoreConnection& db) { found = FindRegistration(db, company, ie); });
    return found;
}

TStateRegistrationSummary TStore::ChangeStateRegistration(std::string_view company, std::string_view ie,
                                                          const TStateRegistrationChange& change) {
    if (change.ClosingDay) RequireClosingDay(*change.ClosingDay);
    TStateRegistrationSummary before;
    Write([&](TStoreConnection& db) {
        // Read in the write's transaction, so the checks below judge the row that is then changed.
        // It is also the result, and is not updated by the steps that follow.
        before = FindRegistration(db, company, ie);
        if (change.ClosingDate) CheckClosingDate(before, *change.ClosingDate);
        const std::string& registered = before.Ie;
        // There are three cases: no Cnpj in the change leaves the stored one alone, an empty one
        // clears it to NULL, and any other is checked and set.
        if (change.Cnpj) {
            const std::optional<std::string> cnpj = CnpjAfter(db, before, *change.Cnpj);
            if (cnpj)
                db.Run("UPDATE state_registrations SET cnpj = ?3 WHERE company = ?1 AND ie = ?2", company, registered,
                       *cnpj);
            else
                db.Run("UPDATE state_registrations SET cnpj = NULL WHERE company = ?1 AND ie = ?2", company,
                       registered);
        }
        db.Run("UPDATE state_registrations SET closing_day = ?3, closing_date = ?4 WHERE company = ?1 AND ie = ?2",
               company, registered, change.ClosingDay.value_or(before.ClosingDay),
               FormatDate(change.ClosingDate.value_or(before.ClosingDate)));
        // The correction comes last because CorrectIe copies the row as it now stands, with the
        // new closing day, date and CNPJ. Done earlier, it would delete the row under the old IE,
        // and the updates above, which look for that IE, would change nothing. An IE equal to the
        // registered one is no correction and is skipped.
        if (change.Ie && *change.Ie != before.Ie) CorrectIe(db, before, *change.Ie);
    });
    return before;
}

TRemoved TStore::RemoveStateRegistration(std::string_view company, std::string_view ie, const TRemovalLeave& leave) {
    TRemoved removed;
    // Finding, checking and deleting share one transaction, so no note can arrive or be concluded
    // between the check and the DELETE.
    Write([&](TStoreConnection& db) {
        const TStateRegistrationSummary found = FindRegistration(db, company, ie);
        CheckRemovable(found, leave);
        removed = RemoveRegistration(db, found);
    });
    return removed;
}

}  // namespace server
