// The store's side of the national DF-e distribution: the establishments to
// ask for, each CNPJ's place in its sequence of documents, the documents
// applied with the place's move in one transaction, and the lease of each
// CNPJ's fetch.
//
// How a note's row among the received notes follows its documents: the
// manifestation status is that of the newest manifestation event kept for
// the note (210200 '1', 210220 '2', 210240 '3', 210210 '4'), except that a
// Ciência da Emissão never takes back a conclusive manifestation; without
// events it stays as it was ('0' for a new note). Its situation: a note
// cancelled (cSitNFe 3 or the event 110111) or denied (cSitNFe 2) is '4',
// or '5' once confirmed; otherwise a note that the distribution brought is
// '2' (issued, not in the company's system) without a manifestation and
// '3' with one, and a note the company's system imported keeps its
// situation. A concluded note is never changed.
#include <openssl/rand.h>

#include <algorithm>
#include <chrono>

#include "Base64Text.h"
#include "DateText.h"
#include "EStoreError.h"
#include "IssueDateColumn.h"
#include "ProcessMark.h"
#include "TStore.h"
#include "contract/ServerMessages.h"

namespace server {

namespace {

constexpr int kCancellation = 110111;

bool Conclusive(char status) { return status == '1' || status == '2' || status == '3'; }

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string NewLeaseHolder() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw EStoreError("no random bytes for a distribution lease");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string holder;
    for (const unsigned char b : bytes) {
        holder += kHex[b >> 4];
        holder += kHex[b & 15];
    }
    return holder;
}

std::optional<std::string> KeptXml(const std::string& compressed) {
    if (compressed.empty()) return std::nullopt;
    return Base64Text(compressed);
}

// What the note's events say now: whether it was cancelled, and the status
// of the newest manifestation (none without one).
struct TEventsSay {
    bool Cancelled = false;
    std::optional<char> Status;
};

TEventsSay EventsOf(TStoreConnection& db, const std::string& key) {
    TEventsSay say;
    auto events =
        db.Query("SELECT event_type FROM note_events WHERE access_key = ?1 ORDER BY registered_at, sequence", key);
    while (events.Step()) {
        const int type = static_cast<int>(events.Integer(0));
        if (type == kCancellation) say.Cancelled = true;
        const char status = ManifestationStatusOf(type);
        if (status && !(status == '4' && say.Status && Conclusive(*say.Status))) say.Status = status;
    }
    return say;
}

bool CancelledOrDenied(TStoreConnection& db, const std::string& key) {
    auto note = db.Query("SELECT situation FROM distributed_notes WHERE access_key = ?1", key);
    return note.Step() && note.Integer(0) != 1;
}

char SituationOf(bool cancelled, char status, std::optional<char> kept) {
    if (cancelled) return status == '1' ? '5' : '4';
    if (kept && *kept != '2' && *kept != '3') return *kept;
    return status == '0' ? '2' : '3';
}

// Brings the note's row under company and IE, when it awaits conclusion, to
// what its documents and events say.
void RefreshNote(TStoreConnection& db, const TEstablishment& at, const std::string& key) {
    auto row = db.Query(
        "SELECT manifestation_status, situation FROM received_notes "
        "WHERE company = ?1 AND ie = ?2 AND access_key = ?3 AND conclusion IS NULL",
        at.Company, at.Ie, key);
    if (!row.Step()) return;
    const char before = row.Text(0).at(0);
    const char situationBefore = row.Text(1).at(0);
    const TEventsSay say = EventsOf(db, key);
    const char status = say.Status && !(*say.Status == '4' && Conclusive(before)) ? *say.Status : before;
    const char situation = SituationOf(say.Cancelled || CancelledOrDenied(db, key), status, situationBefore);
    db.Run(
        "UPDATE received_notes SET manifestation_status = ?4, situation = ?5 "
        "WHERE company = ?1 AND ie = ?2 AND access_key = ?3",
        at.Company, at.Ie, key, std::string(1, status), std::string(1, situation));
}

void KeepNote(TStoreConnection& db, const TEstablishment& at, std::uint64_t nsu, const TDistributedNote& note) {
    // A cancellation or denial is never taken back by an older summary that
    // still says authorised; the whole note, once kept, stays.
    db.Run(
        "INSERT INTO distributed_notes (access_key, recipient, issuer, situation, nsu, proc_xml) "
        "VALUES (?1, ?2, ?3, ?4, ?5, NULLIF(?6, '')) "
        "ON CONFLICT (access_key) DO UPDATE SET issuer = excluded.issuer, nsu = excluded.nsu, "
        "situation = CASE WHEN distributed_notes.situation <> 1 THEN distributed_notes.situation "
        "ELSE excluded.situation END, "
        "proc_xml = COALESCE(excluded.proc_xml, distributed_notes.proc_xml)",
        note.AccessKey, at.Cnpj, note.IssuerCnpj, note.SituationCode, static_cast<std::int64_t>(nsu),
        KeptXml(note.CompressedXml).value_or(""));
    const int added = db.Run(
        "INSERT INTO received_notes (company, ie, access_key, issuer_name, issued_at, value, manifestation_status, "
        "situation) VALUES (?1, ?2, ?3, ?4, ?5, ?6, '0', '2') ON CONFLICT (company, ie, access_key) DO NOTHING",
        at.Company, at.Ie, note.AccessKey, note.IssuerName, StoredIssueDate(note.IssuedAt), note.Value);
    // The whole note completes a note that a summary or the company's system
    // brought; a summary leaves the fields as they are.
    if (!added && !note.CompressedXml.empty())
        db.Run(
            "UPDATE received_notes SET issuer_name = ?4, issued_at = ?5, value = ?6 "
            "WHERE company = ?1 AND ie = ?2 AND access_key = ?3 AND conclusion IS NULL",
            at.Company, at.Ie, note.AccessKey, note.IssuerName, StoredIssueDate(note.IssuedAt), note.Value);
    RefreshNote(db, at, note.AccessKey);
}

void KeepEvent(TStoreConnection& db, const TEstablishment& at, std::uint64_t nsu, const TDistributedEvent& event) {
    db.Run(
        "INSERT INTO note_events (access_key, event_type, sequence, author, protocol, registered_at, nsu, xml) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, NULLIF(?8, '')) "
        "ON CONFLICT (access_key, event_type, sequence) DO UPDATE SET xml = COALESCE(note_events.xml, excluded.xml)",
        event.AccessKey, event.EventType, event.Sequence, event.AuthorCnpj, event.Protocol,
        FormatDateTime(event.RegisteredAt), static_cast<std::int64_t>(nsu), KeptXml(event.CompressedXml).value_or(""));
    RefreshNote(db, at, event.AccessKey);
}

void CheckStillTheEstablishment(TStoreConnection& db, const TEstablishment& at) {
    if (!db.Query("SELECT 1 FROM state_registrations WHERE cnpj = ?1 AND company = ?2 AND ie = ?3", at.Cnpj, at.Company,
                  at.Ie)
             .Step())
        throw EStoreError(db.Name() + ": " +
                          Message<TServerText::CnpjNoLongerTheIes>(Quoted(at.Cnpj), Quoted(at.Ie), Quoted(at.Company)));
}

std::uint64_t KeptLastNsu(TStoreConnection& db, const std::string& cnpj) {
    auto place = db.Query("SELECT last_nsu FROM distribution_places WHERE cnpj = ?1", cnpj);
    return place.Step() ? static_cast<std::uint64_t>(place.Integer(0)) : 0;
}

std::vector<TEstablishment> EstablishmentsWhere(TStoreConnection& db, const std::string& where) {
    std::vector<TEstablishment> found;
    auto rows = db.Query("SELECT COALESCE(cnpj, ''), company, ie FROM state_registrations WHERE " + where);
    while (rows.Step())
        found.push_back({std::string(rows.Text(0)), std::string(rows.Text(1)), std::string(rows.Text(2))});
    return found;
}

// What a lease row's holder says of its life after its random token: "session"
// when it holds the session lock of its CNPJ (PostgreSQL), "process MARK"
// (ProcessMark.h) on SQLite; nothing when only the expiry frees it.
constexpr std::string_view kSessionHolder = " session";
constexpr std::string_view kProcessHolder = " process ";

std::string SessionLockName(const std::string& cnpj) { return "distribution_leases " + cnpj; }

// Whether the holder is known to be gone: its session lock is free (the
// caller holds it now), or its process on this machine has ended.
bool HolderGone(std::string_view holder, bool holdingSessionLock) {
    if (holder.ends_with(kSessionHolder)) return holdingSessionLock;
    const std::size_t process = holder.find(kProcessHolder);
    return process != std::string_view::npos && MarkedProcessEnded(holder.substr(process + kProcessHolder.size()));
}

std::optional<std::string> LeaseHolder(TStoreConnection& db, const std::string& cnpj) {
    auto row = db.Query("SELECT holder FROM distribution_leases WHERE cnpj = ?1", cnpj);
    if (!row.Step()) return std::nullopt;
    return std::string(row.Text(0));
}

// The lease row of one fetch, taken away when the fetch ends, and then its
// session lock. A failure to take the row away is not raised from a
// destructor: the holder's end or the row's expiry frees it.
class TLeaseRow : public TDistributionLease {
public:
    TLeaseRow(std::function<void(const TStoreEngine::TWork&)> write, std::string cnpj, std::string holder,
              std::unique_ptr<TSessionLock> lock)
        : write_(std::move(write)), cnpj_(std::move(cnpj)), holder_(std::move(holder)), lock_(std::move(lock)) {}
    ~TLeaseRow() override {
        try {
            write_([this](TStoreConnection& db) {
                db.Run("DELETE FROM distribution_leases WHERE cnpj = ?1 AND holder = ?2", cnpj_, holder_);
            });
        } catch (const std::exception&) {
        }
    }

private:
    std::function<void(const TStoreEngine::TWork&)> write_;
    std::string cnpj_, holder_;
    std::unique_ptr<TSessionLock> lock_;
};

}  // namespace

std::vector<TEstablishment> TStore::Establishments() {
    std::vector<TEstablishment> found;
    Read([&](TStoreConnection& db) { found = EstablishmentsWhere(db, "cnpj IS NOT NULL ORDER BY cnpj"); });
    return found;
}

std::vector<TEstablishment> TStore::WithoutCnpj() {
    std::vector<TEstablishment> found;
    Read([&](TStoreConnection& db) { found = EstablishmentsWhere(db, "cnpj IS NULL ORDER BY company, ie"); });
    return found;
}

TDistributionPlace TStore::Place(const std::string& cnpj) {
    TDistributionPlace place;
    Read([&](TStoreConnection& db) {
        place = {};
        auto row = db.Query("SELECT last_nsu, max_nsu, next_ask_at FROM distribution_places WHERE cnpj = ?1", cnpj);
        if (!row.Step()) return;
        place.LastNsu = static_cast<std::uint64_t>(row.Integer(0));
        place.MaxNsu = static_cast<std::uint64_t>(row.Integer(1));
        if (!row.IsNull(2)) place.NextAskAt = StoredDateTime(row.Text(2), db.Name());
    });
    return place;
}

void TStore::Apply(const TEstablishment& establishment, const std::vector<TDistributedDocument>& documents,
                   const TDistributionPlace& next) {
    std::vector<const TDistributedDocument*> inOrder;
    for (const TDistributedDocument& document : documents) inOrder.push_back(&document);
    std::stable_sort(inOrder.begin(), inOrder.end(), [](auto* a, auto* b) { return a->Nsu < b->Nsu; });
    Write([&](TStoreConnection& db) {
        CheckStillTheEstablishment(db, establishment);
        std::uint64_t last = KeptLastNsu(db, establishment.Cnpj);
        for (const TDistributedDocument* document : inOrder) {
            if (document->Nsu <= last) continue;
            if (const auto* note = std::get_if<TDistributedNote>(&document->Content))
                KeepNote(db, establishment, document->Nsu, *note);
            else
                KeepEvent(db, establishment, document->Nsu, std::get<TDistributedEvent>(document->Content));
            last = document->Nsu;
        }
        db.Run(
            "INSERT INTO distribution_places (cnpj, last_nsu, max_nsu, next_ask_at) VALUES (?1, ?2, ?3, NULLIF(?4, "
            "'')) "
            "ON CONFLICT (cnpj) DO UPDATE SET last_nsu = excluded.last_nsu, max_nsu = excluded.max_nsu, "
            "next_ask_at = excluded.next_ask_at",
            establishment.Cnpj, static_cast<std::int64_t>(std::max(last, next.LastNsu)),
            static_cast<std::int64_t>(next.MaxNsu), next.NextAskAt ? FormatDateTime(*next.NextAskAt) : std::string());
        db.Run("UPDATE distribution_leases SET expires_at = ?2 WHERE cnpj = ?1", establishment.Cnpj,
               NowMs() + kDistributionLeaseMs);
    });
}

// The session lock first, outside the write: a holder that lives keeps it,
// so holding it says that the holder a row names as "session" is gone.
// Without it (another holds it, past the row's expiry) the row taken is
// freed by its release or its expiry alone.
std::unique_ptr<TDistributionLease> TStore::TryLease(const std::string& cnpj) {
    std::unique_ptr<TSessionLock> lock;
    std::string holder = NewLeaseHolder();
    if (engine_->HasSessionLocks()) {
        lock = engine_->TrySessionLock(SessionLockName(cnpj));
        if (lock) holder += kSessionHolder;
    } else {
        holder += std::string(kProcessHolder) + ThisProcessMark();
    }
    bool taken = false;
    Write([&](TStoreConnection& db) {
        const std::int64_t now = NowMs();
        db.Run("DELETE FROM distribution_leases WHERE cnpj = ?1 AND expires_at <= ?2", cnpj, now);
        if (const std::optional<std::string> held = LeaseHolder(db, cnpj); held && HolderGone(*held, lock != nullptr))
            db.Run("DELETE FROM distribution_leases WHERE cnpj = ?1 AND holder = ?2", cnpj, *held);
        taken = db.Run(
                    "INSERT INTO distribution_leases (cnpj, holder, expires_at) VALUES (?1, ?2, ?3) "
                    "ON CONFLICT (cnpj) DO NOTHING",
                    cnpj, holder, now + kDistributionLeaseMs) == 1;
    });
    if (!taken) return nullptr;
    return std::make_unique<TLeaseRow>([this](const TStoreEngine::TWork& work) { Write(work); }, cnpj, holder,
                                       std::move(lock));
}

}  // namespace server
