// One received note with what the DF-e distribution gave of it, as the
// admin commands show it and export its XML.
#include "Base64Text.h"
#include "DateText.h"
#include "EStoreError.h"
#include "IssueDateColumn.h"
#include "TStore.h"
#include "contract/ServerMessages.h"

namespace server {

namespace {

// Only whether an event has XML is asked of the database, so the documents themselves are not
// loaded for a listing.
std::vector<TNoteEvent> EventsOf(TStoreConnection& db, std::string_view key) {
    std::vector<TNoteEvent> events;
    auto rows = db.Query(
        "SELECT event_type, sequence, author, protocol, registered_at, xml IS NOT NULL FROM note_events "
        "WHERE access_key = ?1 ORDER BY registered_at, event_type, sequence",
        key);
    while (rows.Step())
        events.push_back({static_cast<int>(rows.Integer(0)), static_cast<int>(rows.Integer(1)),
                          std::string(rows.Text(2)), std::string(rows.Text(3)), StoredDateTime(rows.Text(4), db.Name()),
                          rows.Integer(5) != 0});
    return events;
}

// Reads the columns by position, in the order of the SELECT in NoteDetails.
TNoteDetail DetailRow(TStoreConnection& db, const TStoreQuery& row) {
    TNoteDetail detail;
    TReceivedNote& note = detail.Note;
    note.Company = row.Text(0);
    note.Ie = row.Text(1);
    note.AccessKey = row.Text(2);
    note.IssuerName = row.Text(3);
    note.IssuedAt = IssueDateOf(row.Integer(4), note.AccessKey, db.Name());
    note.Value = row.OptionalDouble(5);
    // The status and situation are one character each; at(0) throws on an empty text where
    // indexing would read past its end.
    note.ManifestationStatus = row.Text(6).at(0);
    note.Situation = row.Text(7).at(0);
    detail.Concluded = !row.IsNull(8);
    // The LEFT JOIN leaves the issuer NULL when the distribution brought nothing for this key. The
    // three fields below then keep their defaults.
    if (!row.IsNull(9)) {
        detail.IssuerCnpj = std::string(row.Text(9));
        detail.DistributedSituation = static_cast<int>(row.Integer(10));
        detail.XmlKept = row.Integer(11) != 0;
    }
    return detail;
}

}  // namespace

// One key can be recorded under several companies and IEs, and each gets an entry of its own.
// Events are kept by key alone, so they are read once and copied into each entry.
std::vector<TNoteDetail> TStore::NoteDetails(std::string_view accessKey) {
    std::vector<TNoteDetail> found;
    Read([&](TStoreConnection& db) {
        found.clear();
        auto rows = db.Query(
            "SELECT n.company, n.ie, n.access_key, n.issuer_name, n.issued_at, n.value, n.manifestation_status, "
            "n.situation, n.conclusion, d.issuer, d.situation, d.proc_xml IS NOT NULL FROM received_notes n "
            "LEFT JOIN distributed_notes d ON d.access_key = n.access_key WHERE n.access_key = ?1 "
            "ORDER BY n.company, n.ie",
            accessKey);
        while (rows.Step()) found.push_back(DetailRow(db, rows));
        // An unknown key gives an empty list, even if events are stored for it.
        if (found.empty()) return;
        const std::vector<TNoteEvent> events = EventsOf(db, accessKey);
        for (TNoteDetail& detail : found) detail.Events = events;
    });
    return found;
}

std::optional<std::string> TStore::NoteXml(std::string_view accessKey) {
    std::optional<std::string> xml;
    Read([&](TStoreConnection& db) {
        xml.reset();
        auto row = db.Query("SELECT proc_xml FROM distributed_notes WHERE access_key = ?1 AND proc_xml IS NOT NULL",
                            accessKey);
        if (!row.Step()) return;
        // The XML is stored as Base64 text. Text that does not decode leaves xml empty and is
        // raised as an error, so that nullopt keeps one meaning for the caller: no XML is kept for
        // this key.
        xml = BytesOfBase64(row.Text(0));
        if (!xml) throw EStoreError(db.Name() + ": " + Message<TServerText::NoteXmlDamaged>(std::string(accessKey)));
    });
    return xml;
}

}  // namespace server
