// The store's received notes: their import and the closings and notes that
// await conclusion.
#include <cmath>

#include "AccessKey.h"
#include "AwaitingNotesQuery.h"
#include "DateText.h"
#include "EStoreError.h"
#include "FieldRules.h"
#include "IssueDateColumn.h"
#include "TStore.h"
#include "contract/EServerError.h"

namespace server {

namespace {

// A closing in force that has come by ?1, is not concluded and has notes
// awaiting conclusion.
const std::string kDueClosing =
    "sr.closing_date <= ?1 "
    "AND NOT EXISTS (SELECT 1 FROM conclusions c WHERE c.company = sr.company AND c.ie = sr.ie "
    "                AND c.closing_date = sr.closing_date) "
    "AND EXISTS (SELECT 1 FROM received_notes n WHERE n.company = sr.company AND n.ie = sr.ie "
    "            AND n.conclusion IS NULL)";

const std::string kAwaitingNotes = kAwaitingNotesQuery;

// The problem of a note's own values, before the database sees it.
std::optional<std::string> ValueProblem(const TReceivedNote& note) {
    if (auto problem = AccessKeyProblem(note.AccessKey)) return problem;
    try {
        CheckCompanyCode(note.Company);
        CheckText("IE", note.Ie, kIeMax);
        CheckText("issuer name", note.IssuerName, kIssuerNameMax);
    } catch (const EServerError& e) {
        return e.what();
    }
    if (note.ManifestationStatus < '0' || note.ManifestationStatus > '5')
        return "manifestation status " + Quoted(std::string(1, note.ManifestationStatus)) + " is not one of 0-5";
    if (note.Situation < '0' || note.Situation > '6')
        return "situation " + Quoted(std::string(1, note.Situation)) + " is not one of 0-6";
    if (note.Value && !std::isfinite(*note.Value)) return "value is not a finite number";
    return std::nullopt;
}

std::optional<std::string> StoreProblem(TSqliteConnection& db, const TReceivedNote& note) {
    if (!db.Query("SELECT 1 FROM state_registrations WHERE company = ?1 AND ie = ?2", note.Company, note.Ie).Step())
        return "company " + Quoted(note.Company) + " has no IE " + Quoted(note.Ie);
    if (db.Query("SELECT 1 FROM received_notes WHERE company = ?1 AND ie = ?2 AND access_key = ?3", note.Company,
                 note.Ie, note.AccessKey)
            .Step())
        return "access key " + Quoted(note.AccessKey) + " is already recorded for company " + Quoted(note.Company) +
               " IE " + Quoted(note.Ie);
    return std::nullopt;
}

// The schema's CHECKs back the checks above up; a refusal of theirs fails
// only this statement, and the batch goes on to report every problem.
std::optional<std::string> Insert(TSqliteConnection& db, const TReceivedNote& note) try {
    db.Run(
        "INSERT INTO received_notes (company, ie, access_key, issuer_name, issued_at, value, "
        "manifestation_status, situation) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
        note.Company, note.Ie, note.AccessKey, note.IssuerName, StoredIssueDate(note.IssuedAt), note.Value,
        std::string_view(&note.ManifestationStatus, 1), std::string_view(&note.Situation, 1));
    return std::nullopt;
} catch (const EStoreError& e) {
    return e.what();
}

std::optional<std::string> NoteProblem(TSqliteConnection& db, const TReceivedNote& note) {
    if (auto problem = ValueProblem(note)) return problem;
    if (auto problem = StoreProblem(db, note)) return problem;
    return Insert(db, note);
}

// Rolls the batch back; carries nothing out.
struct TRejectedBatch {};

}  // namespace

std::vector<TRecordProblem> TStore::ImportNotes(const std::vector<TReceivedNote>& notes, bool checkOnly) {
    std::vector<TRecordProblem> problems;
    try {
        Write([&](TSqliteConnection& db) {
            for (std::size_t i = 0; i < notes.size(); ++i)
                if (auto problem = NoteProblem(db, notes[i])) problems.push_back({i, std::move(*problem)});
            if (checkOnly || !problems.empty()) throw TRejectedBatch{};
        });
    } catch (const TRejectedBatch&) {
    }
    return problems;
}

bool TStore::AnyDueClosing(TDateTime today) {
    bool any = false;
    Read([&](TSqliteConnection& db) {
        static const std::string sql = "SELECT 1 FROM state_registrations sr WHERE " + kDueClosing + " LIMIT 1";
        any = db.Query(sql, FormatDate(today)).Step();
    });
    return any;
}

std::vector<TDueClosing> TStore::DueClosings(TDateTime today) {
    std::vector<TDueClosing> closings;
    Read([&](TSqliteConnection& db) {
        static const std::string sql =
            "SELECT sr.closing_date, sr.company, co.name, sr.ie FROM state_registrations sr "
            "JOIN companies co ON co.code = sr.company WHERE " +
            kDueClosing + " ORDER BY sr.company, sr.ie";
        auto query = db.Query(sql, FormatDate(today));
        while (query.Step())
            closings.push_back({StoredDateTime(query.Text(0), db.File()), std::string(query.Text(1)),
                                std::string(query.Text(2)), std::string(query.Text(3))});
    });
    return closings;
}

// The texts are SQLite's own, read in place; the date is the stored integer
// as it stands, checked against the range a packet can carry. A company that
// is not registered has no notes.
void TStore::ForEachAwaitingNote(std::string_view company, std::string_view ie,
                                 const std::function<void(const TAwaitingNote&)>& visit) {
    Read([&](TSqliteConnection& db) {
        auto name = db.Query("SELECT name FROM companies WHERE code = ?1", company);
        if (!name.Step()) return;
        const std::string companyName(name.Text(0));
        auto query = db.Query(kAwaitingNotes, company, ie);
        while (query.Step())
            visit({query.Text(0), query.Text(1), IssueDateOf(query.Integer(2), query.Text(0), db.File()), query.Text(3),
                   query.Text(4), query.OptionalDouble(5), company, companyName});
    });
}

}  // namespace server
