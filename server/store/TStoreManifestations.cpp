// The store's side of the recipient's manifestation events: the lots'
// numbers, the records written before a lot leaves and the answers kept
// after, with each note's manifestation status.
#include "DateText.h"
#include "EStoreError.h"
#include "TStore.h"

namespace server {

// The status is one character, as received_notes.manifestation_status keeps it. An event type
// outside these four gives the null character, which is not the '0' that AwaitingAutomaticCiencia
// looks for, so a caller must tell it apart from a status.
char ManifestationStatusOf(int eventType) {
    switch (eventType) {
        case 210200: return '1';
        case 210220: return '2';
        case 210240: return '3';
        case 210210: return '4';
        default: return 0;
    }
}

namespace {

const char* StateText(EManifestationState state) {
    switch (state) {
        case EManifestationState::Sent: return "sent";
        case EManifestationState::Registered: return "registered";
        case EManifestationState::Refused: return "refused";
    }
    // Reached only by a value outside the enum, which is then written as a state that
    // UnsettledManifestations still lists.
    return "sent";
}

// The inverse of StateText. An unknown text throws instead of falling back to a state, so one such
// row fails the whole read that meets it; a state added to the enum needs its text in both
// functions.
EManifestationState StateOf(std::string_view text, const std::string& database) {
    if (text == "sent") return EManifestationState::Sent;
    if (text == "registered") return EManifestationState::Registered;
    if (text == "refused") return EManifestationState::Refused;
    throw EStoreError(database + ": manifestation state '" + std::string(text) + "' was written by no program of ours");
}

// RecordOf reads these columns by position, so the two change together. The join brings the CNPJ,
// company, IE and operator, which are kept once per lot and not per event. The space at the end
// lets each caller append its own WHERE.
constexpr const char* kRecordColumns =
    "SELECT e.lot_id, l.cnpj, l.company, l.ie, e.access_key, e.event_type, e.sequence, e.justification, l.operator, "
    "e.state, e.status, e.reason, e.protocol, e.registered_at FROM manifestation_events e "
    "JOIN manifestation_lots l ON l.lot_id = e.lot_id ";

TManifestationRecord RecordOf(const TStoreQuery& row, const std::string& database) {
    TManifestationRecord record;
    record.LotId = row.Integer(0);
    record.Cnpj = row.Text(1);
    record.Company = row.Text(2);
    record.Ie = row.Text(3);
    record.AccessKey = row.Text(4);
    record.EventType = static_cast<int>(row.Integer(5));
    record.Sequence = static_cast<int>(row.Integer(6));
    record.Justification = row.Text(7);
    record.Operator = row.Text(8);
    record.State = StateOf(row.Text(9), database);
    // RecordSentLot writes NULL here until an answer comes, so Status stays unset for an event
    // still 'sent'; the reason, protocol and registration moment are empty texts then.
    if (!row.IsNull(10)) record.Status = static_cast<int>(row.Integer(10));
    record.Reason = row.Text(11);
    record.Protocol = row.Text(12);
    record.RegisteredAt = row.Text(13);
    return record;
}

// The status the answer gives the note whose status is now before; before
// itself when it gives none.
char StatusAfter(const TManifestationAnswer& answer, char before) {
    if (answer.State != EManifestationState::Registered) return kStatusWithError;
    const char status = ManifestationStatusOf(answer.EventType);
    const bool conclusive = before == '1' || before == '2' || before == '3';
    // Event 210210 ('4') does not undo a conclusive status: a note at '2' stays at '2', while one
    // at '0' goes to '4'. A conclusive event replaces whatever was there, so 210200 takes a note
    // from '2' to '1'.
    return status == '4' && conclusive ? before : status;
}

void SetNoteStatus(TStoreConnection& db, const std::string& company, const std::string& ie,
                   const TManifestationAnswer& answer) {
    auto row = db.Query(
        "SELECT manifestation_status FROM received_notes "
        "WHERE company = ?1 AND ie = ?2 AND access_key = ?3 AND conclusion IS NULL",
        company, ie, answer.AccessKey);
    // No row means that this company and IE have no such note, or that it is already concluded.
    // Either way the note is left as it is, and the answer is kept in manifestation_events alone.
    if (!row.Step()) return;
    const char status = StatusAfter(answer, row.Text(0).at(0));
    // A note the distribution brought is "issued, not in the company's
    // system" until a manifestation registers (TStoreDistribution.cpp).
    const bool registered = answer.State == EManifestationState::Registered;
    // The CASE sees the situation as it was before this statement: a registered answer moves '2'
    // to '3' and leaves other situations alone. An answer that did not register changes the status
    // only.
    db.Run(
        "UPDATE received_notes SET manifestation_status = ?4, "
        "situation = CASE WHEN ?5 = 1 AND situation = '2' THEN '3' ELSE situation END "
        "WHERE company = ?1 AND ie = ?2 AND access_key = ?3",
        company, ie, answer.AccessKey, std::string(1, status), registered ? 1 : 0);
}

}  // namespace

// Advances the counter and reads it back in one write transaction, so two callers cannot be given
// the same number: with last_lot at 41, the first gets 42 and the next 43. The number is used up
// once this returns, so a lot that is never sent leaves a gap.
std::int64_t TStore::NextManifestationLot() {
    std::int64_t lot = 0;
    Write([&](TStoreConnection& db) {
        db.Run("UPDATE manifestation_lot_numbers SET last_lot = last_lot + 1 WHERE id = 1");
        auto row = db.Query("SELECT last_lot FROM manifestation_lot_numbers WHERE id = 1");
        // The UPDATE changes nothing, without an error, when the counter's row is absent; this is
        // where that shows.
        if (!row.Step()) throw EStoreError(db.Name() + ": the sequence of manifestation lots is missing");
        lot = row.Integer(0);
    });
    return lot;
}

// The lot and its events go in together or not at all. An event without its lot would drop out of
// each read made through kRecordColumns, whose join needs the lot's row.
void TStore::RecordSentLot(const TSentLot& lot) {
    Write([&](TStoreConnection& db) {
        db.Run(
            "INSERT INTO manifestation_lots (lot_id, cnpj, company, ie, operator, sent_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
            lot.LotId, lot.Cnpj, lot.Company, lot.Ie, lot.Operator, FormatDateTime(lot.SentAt));
        // Sending the same key, type and sequence again takes over the existing row: it moves to
        // the new lot, and the earlier answer and its XML are cleared. The last WHERE spares a
        // registered event, which keeps its old lot and protocol, with no error raised.
        for (const TSentManifestation& event : lot.Events)
            db.Run(
                "INSERT INTO manifestation_events (access_key, event_type, sequence, lot_id, justification, state, "
                "status, reason, protocol, registered_at) VALUES (?1, ?2, ?3, ?4, ?5, 'sent', NULL, '', '', '') "
                "ON CONFLICT (access_key, event_type, sequence) DO UPDATE SET lot_id = excluded.lot_id, "
                "justification = excluded.justification, state = 'sent', status = NULL, reason = '', "
                "protocol = '', registered_at = '', record_xml = NULL WHERE manifestation_events.state <> 'registered'",
                event.AccessKey, event.EventType, event.Sequence, lot.LotId, event.Justification);
    });
}

// Keeps a lot's answers and brings the notes' statuses along in the same transaction, so an event
// and its note do not disagree after a failure halfway. The company and IE come from the lot's
// row, so the lot must have been recorded first.
void TStore::RecordAnswers(std::int64_t lotId, const std::vector<TManifestationAnswer>& answers) {
    Write([&](TStoreConnection& db) {
        auto lot = db.Query("SELECT company, ie FROM manifestation_lots WHERE lot_id = ?1", lotId);
        if (!lot.Step())
            throw EStoreError(db.Name() + ": no manifestation lot " + std::to_string(lotId) + " was recorded");
        const std::string company(lot.Text(0)), ie(lot.Text(1));
        for (const TManifestationAnswer& answer : answers) {
            // Matching the lot as well keeps a late answer from overwriting a newer sending: if an
            // event went in lot 7 and again in lot 8, an answer for lot 7 changes no row. An empty
            // RecordXml is stored as NULL, which ManifestationXml takes as no XML.
            const int kept = db.Run(
                "UPDATE manifestation_events SET state = ?5, status = ?6, reason = ?7, protocol = ?8, "
                "registered_at = ?9, record_xml = NULLIF(?10, '') "
                "WHERE access_key = ?1 AND event_type = ?2 AND sequence = ?3 AND lot_id = ?4",
                answer.AccessKey, answer.EventType, answer.Sequence, lotId, StateText(answer.State), answer.Status,
                answer.Reason, answer.Protocol, answer.RegisteredAt, answer.RecordXml);
            // An answer that matched no event must not touch the note's status either.
            if (kept) SetNoteStatus(db, company, ie, answer);
        }
    });
}

std::vector<TManifestationRecord> TStore::UnsettledManifestations() {
    std::vector<TManifestationRecord> records;
    Read([&](TStoreConnection& db) {
        // Emptied inside the transaction's work, so that the list holds the rows of one run only,
        // should the work run more than once.
        records.clear();
        auto rows = db.Query(std::string(kRecordColumns) +
                             "WHERE e.state = 'sent' ORDER BY e.lot_id, e.access_key, e.event_type");
        while (rows.Step()) records.push_back(RecordOf(rows, db.Name()));
    });
    return records;
}

// The three arguments are the conflict key of RecordSentLot, so at most one row matches. Gives
// nullopt when no such event was recorded.
std::optional<TManifestationRecord> TStore::Manifestation(std::string_view accessKey, int eventType, int sequence) {
    std::optional<TManifestationRecord> record;
    Read([&](TStoreConnection& db) {
        record.reset();
        auto row =
            db.Query(std::string(kRecordColumns) + "WHERE e.access_key = ?1 AND e.event_type = ?2 AND e.sequence = ?3",
                     accessKey, eventType, sequence);
        if (row.Step()) record = RecordOf(row, db.Name());
    });
    return record;
}

// An event that was never recorded and one without XML both give nullopt; Manifestation tells them
// apart.
std::optional<std::string> TStore::ManifestationXml(std::string_view accessKey, int eventType, int sequence) {
    std::optional<std::string> xml;
    Read([&](TStoreConnection& db) {
        xml.reset();
        auto row = db.Query(
            "SELECT record_xml FROM manifestation_events "
            "WHERE access_key = ?1 AND event_type = ?2 AND sequence = ?3 AND record_xml IS NOT NULL",
            accessKey, eventType, sequence);
        if (row.Step()) xml = std::string(row.Text(0));
    });
    return xml;
}

// Lists notes of companies with auto_ciencia on that were distributed without their full XML, are
// not concluded and stand at status '0'. An event of whatever type or state for the key rules the
// note out, so one that was refused or is still unanswered is not offered again.
std::vector<TAwaitingCiencia> TStore::AwaitingAutomaticCiencia() {
    std::vector<TAwaitingCiencia> awaiting;
    Read([&](TStoreConnection& db) {
        awaiting.clear();
        auto rows = db.Query(
            "SELECT n.company, n.ie, n.access_key FROM received_notes n "
            "JOIN companies c ON c.code = n.company AND c.auto_ciencia = 1 "
            "JOIN distributed_notes d ON d.access_key = n.access_key AND d.proc_xml IS NULL "
            "WHERE n.conclusion IS NULL AND n.manifestation_status = '0' "
            "AND NOT EXISTS (SELECT 1 FROM manifestation_events e WHERE e.access_key = n.access_key) "
            "ORDER BY n.company, n.ie, n.access_key");
        while (rows.Step()) {
            // Compares with the last group only, which is enough because the rows come ordered by
            // company and IE. Rows (A, 1, k1), (A, 1, k2), (A, 2, k3) give two groups, the first
            // with two keys. Without that order a pair could appear in several groups.
            if (awaiting.empty() || awaiting.back().Company != rows.Text(0) || awaiting.back().Ie != rows.Text(1))
                awaiting.push_back({std::string(rows.Text(0)), std::string(rows.Text(1)), {}});
            awaiting.back().AccessKeys.emplace_back(rows.Text(2));
        }
    });
    return awaiting;
}

// Gives back, in the order of keys, those with no unconcluded note under this company and IE,
// whether the note is absent or already concluded. A key repeated in the input is repeated in the
// result, and an empty list gives an empty one.
std::vector<std::string> TStore::NotesNotAwaiting(std::string_view company, std::string_view ie,
                                                  const std::vector<std::string>& keys) {
    std::vector<std::string> missing;
    Read([&](TStoreConnection& db) {
        missing.clear();
        for (const std::string& key : keys)
            if (!db.Query("SELECT 1 FROM received_notes WHERE company = ?1 AND ie = ?2 AND access_key = ?3 "
                          "AND conclusion IS NULL",
                          company, ie, key)
                     .Step())
                missing.push_back(key);
    });
    return missing;
}

}  // namespace server
