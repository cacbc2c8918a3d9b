#include "SqliteSchema.h"

#include "IntegerIssueDatesMigration.h"

namespace server {

namespace {

// Migrations are never edited once released: a change of the schema is a
// new entry at the end.
constexpr std::string_view kInitialSchema = R"sql(
-- Dates are kept as ISO texts ('YYYY-MM-DD', 'YYYY-MM-DD HH:MM:SS') on the
-- wall clock of the server's time zone: they sort as they read. The CHECKs
-- refuse dates that do not exist: '+0 days' makes date() normalise, so
-- '2026-02-30' comes back as another text.
CREATE TABLE settings (
    name  TEXT PRIMARY KEY,
    value ANY NOT NULL
) STRICT;

CREATE TABLE companies (
    code TEXT PRIMARY KEY CHECK (code GLOB '[0-9][0-9]'),
    name TEXT NOT NULL CHECK (length(name) BETWEEN 1 AND 40)
) STRICT;

-- closing_day: the day of the month on which manifestations close (the last
-- day in shorter months); closing_date: the closing now in force.
CREATE TABLE state_registrations (
    company      TEXT NOT NULL REFERENCES companies (code),
    ie           TEXT NOT NULL CHECK (length(ie) BETWEEN 1 AND 16),
    closing_day  INTEGER NOT NULL CHECK (closing_day BETWEEN 1 AND 31),
    closing_date TEXT NOT NULL CHECK (date(closing_date, '+0 days') IS closing_date),
    PRIMARY KEY (company, ie)
) STRICT;

CREATE TABLE operators (
    login               TEXT PRIMARY KEY CHECK (length(login) BETWEEN 1 AND 64),
    password_kdf        TEXT NOT NULL CHECK (password_kdf = 'pbkdf2-hmac-sha256'),
    password_iterations INTEGER NOT NULL CHECK (password_iterations > 0),
    password_salt       TEXT NOT NULL CHECK (password_salt GLOB '[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]'),
    password_hash       TEXT NOT NULL CHECK (password_hash GLOB '[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]'),
    may_open_screen     INTEGER NOT NULL CHECK (may_open_screen IN (0, 1)),
    may_conclude        INTEGER NOT NULL CHECK (may_conclude IN (0, 1))
) STRICT;

CREATE TABLE conclusions (
    id           INTEGER PRIMARY KEY,
    company      TEXT NOT NULL,
    ie           TEXT NOT NULL,
    closing_date TEXT NOT NULL CHECK (date(closing_date, '+0 days') IS closing_date),
    operator     TEXT NOT NULL REFERENCES operators (login),
    concluded_at TEXT NOT NULL CHECK (datetime(concluded_at, '+0 days') IS concluded_at),
    notes        INTEGER NOT NULL CHECK (notes >= 0),
    UNIQUE (company, ie, closing_date),
    FOREIGN KEY (company, ie) REFERENCES state_registrations (company, ie)
) STRICT;

CREATE TRIGGER conclusions_are_never_changed BEFORE UPDATE ON conclusions
BEGIN
    SELECT RAISE(ABORT, 'the record of conclusions is append-only');
END;

CREATE TRIGGER conclusions_are_never_removed BEFORE DELETE ON conclusions
BEGIN
    SELECT RAISE(ABORT, 'the record of conclusions is append-only');
END;

-- value NULL: the note carries no value, which is not a value of zero.
-- conclusion NULL: the note awaits conclusion.
CREATE TABLE received_notes (
    company              TEXT NOT NULL,
    ie                   TEXT NOT NULL,
    access_key           TEXT NOT NULL CHECK (access_key GLOB '[0-9][0-9][0-9][0-9][0-9][0-9][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]'),
    issuer_name          TEXT NOT NULL CHECK (length(issuer_name) BETWEEN 1 AND 250),
    issued_at            TEXT NOT NULL CHECK (datetime(issued_at, '+0 days') IS issued_at),
    value                REAL,
    manifestation_status TEXT NOT NULL CHECK (manifestation_status IN ('0', '1', '2', '3', '4', '5')),
    situation            TEXT NOT NULL CHECK (situation IN ('0', '1', '2', '3', '4', '5', '6')),
    conclusion           INTEGER REFERENCES conclusions (id),
    PRIMARY KEY (company, ie, access_key),
    FOREIGN KEY (company, ie) REFERENCES state_registrations (company, ie)
) STRICT;

CREATE INDEX received_notes_awaiting ON received_notes (company, ie, issued_at, access_key)
    WHERE conclusion IS NULL;

CREATE TRIGGER concluded_notes_stay_concluded BEFORE UPDATE OF conclusion ON received_notes
    WHEN OLD.conclusion IS NOT NULL
BEGIN
    SELECT RAISE(ABORT, 'a concluded note stays concluded');
END;
)sql";

// Notes' issue date-times become integers (IssueDateColumn.h): the pending
// list, the store's largest read, then parses no text per row. The table is
// made anew, since SQLite cannot change a column's type; its rows move over
// in MoveNotesToIntegerIssueDates, which converts and checks each date.
constexpr std::string_view kIntegerIssueDates = R"sql(
DROP INDEX received_notes_awaiting;
DROP TRIGGER concluded_notes_stay_concluded;
ALTER TABLE received_notes RENAME TO received_notes_with_text_dates;

-- issued_at: milliseconds since 1970-01-01 00:00:00 on the wall clock of the
-- server's zone (no offset applied), whole seconds, from 0001-01-01 00:00:00
-- to 9999-12-31 23:59:59.
CREATE TABLE received_notes (
    company              TEXT NOT NULL,
    ie                   TEXT NOT NULL,
    access_key           TEXT NOT NULL CHECK (access_key GLOB '[0-9][0-9][0-9][0-9][0-9][0-9][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]'),
    issuer_name          TEXT NOT NULL CHECK (length(issuer_name) BETWEEN 1 AND 250),
    issued_at            INTEGER NOT NULL CHECK (issued_at BETWEEN -62135596800000 AND 253402300799000
                                                 AND issued_at % 1000 = 0),
    value                REAL,
    manifestation_status TEXT NOT NULL CHECK (manifestation_status IN ('0', '1', '2', '3', '4', '5')),
    situation            TEXT NOT NULL CHECK (situation IN ('0', '1', '2', '3', '4', '5', '6')),
    conclusion           INTEGER REFERENCES conclusions (id),
    PRIMARY KEY (company, ie, access_key),
    FOREIGN KEY (company, ie) REFERENCES state_registrations (company, ie)
) STRICT;

CREATE INDEX received_notes_awaiting ON received_notes (company, ie, issued_at, access_key)
    WHERE conclusion IS NULL;

CREATE TRIGGER concluded_notes_stay_concluded BEFORE UPDATE OF conclusion ON received_notes
    WHEN OLD.conclusion IS NOT NULL
BEGIN
    SELECT RAISE(ABORT, 'a concluded note stays concluded');
END;
)sql";

// An operator can be disabled: kept, with its rights and its conclusions,
// but refused at login, so that one who leaves is stopped without losing
// the record of what they did.
constexpr std::string_view kOperatorsEnabled = R"sql(
ALTER TABLE operators ADD COLUMN enabled INTEGER NOT NULL DEFAULT 1 CHECK (enabled IN (0, 1));
)sql";

// A company's limit for the conclusive manifestation of a note, in days from
// its authorisation (FieldRules.h): the rules differ by state and event, so
// each company keeps its own. Existing companies take the default.
constexpr std::string_view kManifestationDays = R"sql(
ALTER TABLE companies ADD COLUMN manifestation_days INTEGER NOT NULL DEFAULT 90
    CHECK (manifestation_days BETWEEN 1 AND 365);
)sql";

// The store's generation: every write transaction adds one (TStore::Write),
// so two reads that see the same generation see the same records. A long
// list read by two connections at once, one from each end, is whole only
// when both saw the same.
constexpr std::string_view kStoreGeneration = R"sql(
CREATE TABLE store_generation (
    id         INTEGER PRIMARY KEY CHECK (id = 1),
    generation INTEGER NOT NULL
) STRICT;
INSERT INTO store_generation (id, generation) VALUES (1, 0);
)sql";

// The national DF-e distribution. An IE belongs to one establishment, a
// CNPJ (Cnpj.h), the recipient the authority sends that IE's notes to; one
// CNPJ is the establishment of one IE at most, and IEs made before have none
// until set. Per CNPJ: where its sequence of documents (NSU) stands, and the
// lease of the one fetch that may run for it. Per access key: the note as
// the distribution gave it (its issuer, its cSitNFe, the whole procNFe once
// given) and its events. Documents are zlib-compressed and kept as base64
// text, which both engines bind alike.
constexpr std::string_view kDistribution = R"sql(
ALTER TABLE state_registrations ADD COLUMN cnpj TEXT CHECK (cnpj IS NULL OR cnpj GLOB '[0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9][0-9]');
CREATE UNIQUE INDEX state_registrations_by_cnpj ON state_registrations (cnpj) WHERE cnpj IS NOT NULL;

-- next_ask_at: the moment, on the server's wall clock, before which the CNPJ
-- is not asked again; NULL: ask now.
CREATE TABLE distribution_places (
    cnpj        TEXT PRIMARY KEY CHECK (cnpj GLOB '[0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z][0-9][0-9]'),
    last_nsu    INTEGER NOT NULL CHECK (last_nsu >= 0),
    max_nsu     INTEGER NOT NULL CHECK (max_nsu >= 0),
    next_ask_at TEXT CHECK (next_ask_at IS NULL OR datetime(next_ask_at, '+0 days') IS next_ask_at)
) STRICT;

-- expires_at: milliseconds since 1970-01-01 UTC; a lease past it was left by
-- a server that stopped, and the next one takes it.
CREATE TABLE distribution_leases (
    cnpj       TEXT PRIMARY KEY,
    holder     TEXT NOT NULL,
    expires_at INTEGER NOT NULL
) STRICT;

-- situation: cSitNFe (1 authorised, 2 denied, 3 cancelled); proc_xml NULL:
-- only the summary came.
CREATE TABLE distributed_notes (
    access_key TEXT PRIMARY KEY,
    recipient  TEXT NOT NULL,
    issuer     TEXT NOT NULL,
    situation  INTEGER NOT NULL CHECK (situation IN (1, 2, 3)),
    nsu        INTEGER NOT NULL CHECK (nsu > 0),
    proc_xml   TEXT
) STRICT;

CREATE TABLE note_events (
    access_key    TEXT NOT NULL,
    event_type    INTEGER NOT NULL,
    sequence      INTEGER NOT NULL CHECK (sequence > 0),
    author        TEXT NOT NULL,
    protocol      TEXT NOT NULL,
    registered_at TEXT NOT NULL CHECK (datetime(registered_at, '+0 days') IS registered_at),
    nsu           INTEGER NOT NULL CHECK (nsu > 0),
    xml           TEXT,
    PRIMARY KEY (access_key, event_type, sequence)
) STRICT;
)sql";

// The right to send the recipient's manifestation events to the tax
// authority, apart from the right to conclude: an operator may close the
// day without speaking for the company to the authority. Nobody holds it
// until it is given.
constexpr std::string_view kOperatorsMayManifest = R"sql(
ALTER TABLE operators ADD COLUMN may_manifest INTEGER NOT NULL DEFAULT 0 CHECK (may_manifest IN (0, 1));
)sql";

// The recipient's manifestation events sent to the authority
// (ManifestationRecords.h): the sequence that numbers the lots (idLote), each
// lot's establishment and operator, and one record per event with where it
// stands and the authority's answer; the procEventoNFe of a registered one is
// its legal record, kept as the authority's XML text. Per company: whether a
// Ciência da Operação goes out for every note a fetch brings.
constexpr std::string_view kManifestations = R"sql(
CREATE TABLE manifestation_lot_numbers (
    id       INTEGER PRIMARY KEY CHECK (id = 1),
    last_lot INTEGER NOT NULL CHECK (last_lot >= 0)
) STRICT;
INSERT INTO manifestation_lot_numbers (id, last_lot) VALUES (1, 0);

CREATE TABLE manifestation_lots (
    lot_id   INTEGER PRIMARY KEY CHECK (lot_id BETWEEN 1 AND 999999999999999),
    cnpj     TEXT NOT NULL,
    company  TEXT NOT NULL,
    ie       TEXT NOT NULL,
    operator TEXT NOT NULL,
    sent_at  TEXT NOT NULL CHECK (datetime(sent_at, '+0 days') IS sent_at)
) STRICT;

CREATE TABLE manifestation_events (
    access_key    TEXT NOT NULL,
    event_type    INTEGER NOT NULL CHECK (event_type IN (210200, 210210, 210220, 210240)),
    sequence      INTEGER NOT NULL CHECK (sequence BETWEEN 1 AND 99),
    lot_id        INTEGER NOT NULL REFERENCES manifestation_lots (lot_id),
    justification TEXT NOT NULL,
    state         TEXT NOT NULL CHECK (state IN ('sent', 'registered', 'refused')),
    status        INTEGER,
    reason        TEXT NOT NULL,
    protocol      TEXT NOT NULL,
    registered_at TEXT NOT NULL,
    record_xml    TEXT,
    PRIMARY KEY (access_key, event_type, sequence)
) STRICT;

CREATE INDEX manifestation_events_sent ON manifestation_events (lot_id) WHERE state = 'sent';

ALTER TABLE companies ADD COLUMN auto_ciencia INTEGER NOT NULL DEFAULT 0 CHECK (auto_ciencia IN (0, 1));
)sql";

// The partial index of awaiting notes covers the pending list's columns, so
// the list, the store's largest read, reads the index alone and never the
// table. conclusion is among them because SQLite takes an index as covering
// only when it holds every column the query names, its WHERE's included.
constexpr std::string_view kAwaitingNotesCovered = R"sql(
DROP INDEX received_notes_awaiting;
CREATE INDEX received_notes_awaiting ON received_notes
    (company, ie, issued_at, access_key, issuer_name, manifestation_status, situation, value, conclusion)
    WHERE conclusion IS NULL;
)sql";

// The audit trail (log/AuditLog.h): every audit line the log writes, with
// its moment in UTC, who did it (an operator's login, or the system user who
// ran a command) and the person behind that user. Append-only, as the
// record of conclusions.
constexpr std::string_view kAuditTrail = R"sql(
CREATE TABLE audit_trail (
    id          INTEGER PRIMARY KEY,
    recorded_at TEXT NOT NULL CHECK (datetime(recorded_at, '+0 days') IS recorded_at),
    actor       TEXT NOT NULL,
    behind      TEXT NOT NULL,
    what        TEXT NOT NULL
) STRICT;

CREATE INDEX audit_trail_by_moment ON audit_trail (recorded_at);

CREATE TRIGGER audit_trail_is_never_changed BEFORE UPDATE ON audit_trail
BEGIN
    SELECT RAISE(ABORT, 'the audit trail is append-only');
END;

CREATE TRIGGER audit_trail_is_never_removed BEFORE DELETE ON audit_trail
BEGIN
    SELECT RAISE(ABORT, 'the audit trail is append-only');
END;
)sql";

constexpr TMigration kMigrations[] = {
    {"companies, state registrations, operators, conclusions, received notes", kInitialSchema},
    {"issue date-times of notes as integers", kIntegerIssueDates, MoveNotesToIntegerIssueDates},
    {"operators enabled or disabled", kOperatorsEnabled},
    {"companies' limit for manifestations", kManifestationDays},
    {"the store's generation", kStoreGeneration},
    {"establishments, the DF-e distribution's places, leases, documents and events", kDistribution},
    {"operators' right to manifest", kOperatorsMayManifest},
    {"the manifestation events sent, their lots and answers; the automatic Ciência", kManifestations},
    {"the index of awaiting notes covering the pending list", kAwaitingNotesCovered},
    {"the audit trail", kAuditTrail},
};

}  // namespace

std::span<const TMigration> SqliteMigrations() { return kMigrations; }

}  // namespace server
