/*
 * Copies each note from the old table to the new one, turning its issue date from text into an
 * integer, and then drops the old table. One statement walks the old rows while a separate INSERT
 * copies each of them. A date that does not parse throws out of the walk, so the DROP is reached
 * only after every row has been moved.
 */
#include "IntegerIssueDatesMigration.h"

#include <iostream>
#include <string>

#include "DateText.h"
#include "EStoreError.h"
#include "FieldRules.h"
#include "IssueDateColumn.h"
#include "StoreMessages.h"
#include "TStoreConnection.h"

namespace server {

namespace {

// Notes between two lines of progress; a store with fewer prints none.
constexpr std::int64_t kNotesPerProgressLine = 50'000;

std::int64_t NoteCount(TStoreConnection& db) {
    auto count = db.Query("SELECT count(*) FROM received_notes_with_text_dates");
    count.Step();
    return count.Integer(0);
}

void ReportProgress(const TStoreConnection& db, std::int64_t done, std::int64_t total) {
    std::cerr << "database " << db.Name() << ": issue dates of " << done << " of " << total << " notes converted"
              << std::endl;
}

std::int64_t Converted(const TStoreConnection& db, std::string_view company, std::string_view ie,
                       std::string_view accessKey, std::string_view text) {
    // ParseDateTime also takes a bare date or one with 'T', so such texts convert too;
    // StoredIssueDate then drops any part of a second.
    if (const auto moment = ParseDateTime(text)) return StoredIssueDate(*moment);
    throw EStoreError(Message<TStoreText::IssueDateMalformed>(db.Name(), Quoted(accessKey), Quoted(company), Quoted(ie),
                                                              Quoted(text)));
}

void MoveRows(TStoreConnection& db) {
    const std::int64_t total = NoteCount(db);
    auto old = db.Query("SELECT rowid, company, ie, access_key, issued_at FROM received_notes_with_text_dates");
    std::int64_t done = 0;
    while (old.Step()) {
        const std::int64_t issuedAt = Converted(db, old.Text(1), old.Text(2), old.Text(3), old.Text(4));
        // Only the date passes through this code. The INSERT finds the row again by rowid and
        // copies the other columns within SQL, so a NULL conclusion stays NULL.
        db.Run(
            "INSERT INTO received_notes (company, ie, access_key, issuer_name, issued_at, value, "
            "manifestation_status, situation, conclusion) "
            "SELECT company, ie, access_key, issuer_name, ?2, value, manifestation_status, situation, conclusion "
            "FROM received_notes_with_text_dates WHERE rowid = ?1",
            old.Integer(0), issuedAt);
        if (++done % kNotesPerProgressLine == 0) ReportProgress(db, done, total);
    }
    // Adds the closing line when the last batch was not full: 120,000 notes report at 50,000,
    // 100,000 and 120,000, while 100,000 notes have already had their last line in the loop.
    if (total >= kNotesPerProgressLine && done % kNotesPerProgressLine != 0) ReportProgress(db, done, total);
}

}  // namespace

// The old table goes only once no statement reads it.
void MoveNotesToIntegerIssueDates(TStoreConnection& db) {
    MoveRows(db);
    db.Execute("DROP TABLE received_notes_with_text_dates");
}

}  // namespace server
