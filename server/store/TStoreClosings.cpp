// The store's closings: their conclusion and how they move on.
#include <algorithm>

#include "ClosingRule.h"
#include "DateText.h"
#include "EStoreError.h"
#include "FieldRules.h"
#include "TStore.h"
#include "contract/ServerMessages.h"
#include "format/FormatDateTime.h"

namespace server {

namespace {

// A stored date as the user reads it, 18/12/2026.
std::string UserDate(const std::string& stored) {
    const std::optional<TDateTime> date = ParseDate(stored);
    return date ? BrazilianDate(*date) : stored;
}

void CheckMayConclude(TStoreConnection& db, const std::string& login) {
    auto query = db.Query("SELECT may_conclude AND enabled FROM operators WHERE login = ?1", login);
    if (!query.Step() || query.Integer(0) == 0) throw Refusal<TServerText::MayNotConclude>(Quoted(login));
}

// The closing in force of the pair, which must exist.
std::string ClosingInForce(TStoreConnection& db, const TConclusionRequest& request) {
    if (!db.Query("SELECT 1 FROM companies WHERE code = ?1", request.Company).Step())
        throw Refusal<TServerText::UnknownCompany>(Quoted(request.Company));
    auto query = db.Query("SELECT closing_date FROM state_registrations WHERE company = ?1 AND ie = ?2",
                          request.Company, request.Ie);
    if (!query.Step()) throw Refusal<TServerText::UnknownIe>(Quoted(request.Company), Quoted(request.Ie));
    return std::string(query.Text(0));
}

bool IsConcluded(TStoreConnection& db, const TConclusionRequest& request, const std::string& date) {
    return db
        .Query("SELECT 1 FROM conclusions WHERE company = ?1 AND ie = ?2 AND closing_date = ?3", request.Company,
               request.Ie, date)
        .Step();
}

void CheckOpen(const TConclusionRequest& request, const std::string& date, const std::string& inForce,
               TDateTime today) {
    if (date != inForce)
        throw Refusal<TServerText::ClosingNotOpen>(Quoted(request.Company), Quoted(request.Ie), UserDate(date),
                                                   UserDate(inForce));
    if (inForce > FormatDate(today))
        throw Refusal<TServerText::ClosingNotDue>(Quoted(request.Company), Quoted(request.Ie), UserDate(inForce));
}

std::int64_t AwaitingCount(TStoreConnection& db, const TConclusionRequest& request) {
    auto count = db.Query("SELECT count(*) FROM received_notes WHERE company = ?1 AND ie = ?2 AND conclusion IS NULL",
                          request.Company, request.Ie);
    count.Step();
    return count.Integer(0);
}

// Returns how many notes it took.
std::int64_t Record(TStoreConnection& db, const TConclusionRequest& request, const std::string& date, TDateTime now) {
    const std::int64_t notes = AwaitingCount(db, request);
    // The statement ends before the notes are written.
    const std::int64_t conclusion = [&] {
        auto inserted = db.Query(
            "INSERT INTO conclusions (company, ie, closing_date, operator, concluded_at, notes) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6) RETURNING id",
            request.Company, request.Ie, date, request.Operator, FormatDateTime(now), notes);
        inserted.Step();
        return inserted.Integer(0);
    }();
    db.Run("UPDATE received_notes SET conclusion = ?3 WHERE company = ?1 AND ie = ?2 AND conclusion IS NULL",
           request.Company, request.Ie, conclusion);
    return notes;
}

struct TConcludedClosing {
    std::string Company, Ie;
    int ClosingDay;
    TDateTime ClosingDate, ConcludedAt;
};

// Joining on the closing date as well leaves out IEs whose conclusions are all for earlier
// closings: their closing in force is still open.
const std::string kConcludedInForce =
    "SELECT sr.company, sr.ie, sr.closing_day, sr.closing_date, c.concluded_at FROM state_registrations sr "
    "JOIN conclusions c ON c.company = sr.company AND c.ie = sr.ie AND c.closing_date = sr.closing_date";

std::vector<TConcludedClosing> ConcludedInForce(TStoreConnection& db) {
    std::vector<TConcludedClosing> closings;
    auto query = db.Query(kConcludedInForce);
    while (query.Step())
        closings.push_back({std::string(query.Text(0)), std::string(query.Text(1)), static_cast<int>(query.Integer(2)),
                            StoredDateTime(query.Text(3), db.Name()), StoredDateTime(query.Text(4), db.Name())});
    return closings;
}

}  // namespace

TConclusionResult TStore::Conclude(const TConclusionRequest& request, TDateTime now) {
    const std::string date = FormatDate(request.ClosingDate);
    TConclusionResult result;
    // A repeat writes nothing, and so leaves the generation where it is.
    WriteIfChanged([&](TStoreConnection& db) {
        result = {};
        CheckMayConclude(db, request.Operator);
        const std::string inForce = ClosingInForce(db, request);
        if (IsConcluded(db, request, date)) {
            result.Outcome = TConclusionOutcome::AlreadyRecorded;
            return false;
        }
        CheckOpen(request, date, inForce, now.DatePart());
        result.Notes = Record(db, request, date, now);
        return true;
    });
    return result;
}

int TStore::BringClosingsCurrent() {
    // Most calls find nothing to move: they cost a read, not a write.
    bool any = false;
    Read([&](TStoreConnection& db) { any = db.Query(kConcludedInForce + " LIMIT 1").Step(); });
    if (!any) return 0;
    int moved = 0;
    // Each closing moves from the date it was read at only: the transaction
    // already keeps another server that moves it at once from moving it
    // twice, and the condition says so in the statement itself.
    Write([&](TStoreConnection& db) {
        moved = 0;
        for (const TConcludedClosing& c : ConcludedInForce(db)) {
            const TDateTime next = FirstClosingAfter(c.ClosingDay, std::max(c.ClosingDate, c.ConcludedAt.DatePart()));
            moved += db.Run(
                "UPDATE state_registrations SET closing_date = ?3 WHERE company = ?1 AND ie = ?2 AND closing_date = ?4",
                c.Company, c.Ie, FormatDate(next), FormatDate(c.ClosingDate));
        }
    });
    return moved;
}

}  // namespace server
