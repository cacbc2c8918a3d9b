/*
 * Holds the PostgreSQL schema as SQL steps, handed out as one ordered list that ApplyMigrations
 * runs in a single transaction. Later steps alter tables of earlier ones and reuse the first
 * step's functions, so their order matters. The date checks cast a text and render it back:
 * '2024-02-30' fails the cast, '2024-2-5' comes back as '2024-02-05' and differs, and both are
 * refused; a NULL passes, as CHECK accepts an unknown result. Triggers calling refuse_change keep
 * conclusions and the audit trail append-only, and let a note's conclusion go from NULL to a value
 * but not change afterwards.
 */
#include "PostgresSchema.h"

namespace server {

namespace {

// Migrations are never edited once released: a change of the schema is a
// new entry at the end, here and in SqliteSchema.cpp alike.
//
// As in the SQLite file: dates are ISO texts ('YYYY-MM-DD',
// 'YYYY-MM-DD HH:MM:SS') on the wall clock of the server's time zone, so
// they sort as they read and no setting of the database's own zone touches
// them; issue date-times are milliseconds on that wall clock
// (IssueDateColumn.h). Every text compares and sorts in "C" order, byte by
// byte as SQLite does, whatever the database's collation; the database keeps
// UTF-8 (the connection checks), so char_length counts characters.
constexpr std::string_view kInitialSchema = R"sql(
CREATE FUNCTION store_date_is_valid(value text) RETURNS boolean LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    RETURN to_char(value::date, 'YYYY-MM-DD') = value;
EXCEPTION WHEN others THEN
    RETURN false;
END $$;

CREATE FUNCTION store_moment_is_valid(value text) RETURNS boolean LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    RETURN to_char(value::timestamp, 'YYYY-MM-DD HH24:MI:SS') = value;
EXCEPTION WHEN others THEN
    RETURN false;
END $$;

-- A trigger's refusal, its text the trigger's argument.
CREATE FUNCTION refuse_change() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION '%', TG_ARGV[0];
END $$;

CREATE TABLE settings (
    name  text COLLATE "C" PRIMARY KEY,
    value bigint NOT NULL
);

CREATE TABLE companies (
    code text COLLATE "C" PRIMARY KEY CHECK (code ~ '^[0-9]{2}$'),
    name text COLLATE "C" NOT NULL CHECK (char_length(name) BETWEEN 1 AND 40)
);

-- closing_day: the day of the month on which manifestations close (the last
-- day in shorter months); closing_date: the closing now in force.
CREATE TABLE state_registrations (
    company      text COLLATE "C" NOT NULL REFERENCES companies (code),
    ie           text COLLATE "C" NOT NULL CHECK (char_length(ie) BETWEEN 1 AND 16),
    closing_day  integer NOT NULL CHECK (closing_day BETWEEN 1 AND 31),
    closing_date text COLLATE "C" NOT NULL CHECK (store_date_is_valid(closing_date)),
    PRIMARY KEY (company, ie)
);

CREATE TABLE operators (
    login               text COLLATE "C" PRIMARY KEY CHECK (char_length(login) BETWEEN 1 AND 64),
    password_kdf        text COLLATE "C" NOT NULL CHECK (password_kdf = 'pbkdf2-hmac-sha256'),
    password_iterations integer NOT NULL CHECK (password_iterations > 0),
    password_salt       text COLLATE "C" NOT NULL CHECK (password_salt ~ '^[0-9a-f]{32}$'),
    password_hash       text COLLATE "C" NOT NULL CHECK (password_hash ~ '^[0-9a-f]{64}$'),
    may_open_screen     boolean NOT NULL,
    may_conclude        boolean NOT NULL
);

-- UNIQUE: one record per closing, however many servers conclude it at once.
CREATE TABLE conclusions (
    id           bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    company      text COLLATE "C" NOT NULL,
    ie           text COLLATE "C" NOT NULL,
    closing_date text COLLATE "C" NOT NULL CHECK (store_date_is_valid(closing_date)),
    operator     text COLLATE "C" NOT NULL REFERENCES operators (login),
    concluded_at text COLLATE "C" NOT NULL CHECK (store_moment_is_valid(concluded_at)),
    notes        bigint NOT NULL CHECK (notes >= 0),
    UNIQUE (company, ie, closing_date),
    FOREIGN KEY (company, ie) REFERENCES state_registrations (company, ie)
);

CREATE TRIGGER conclusions_are_never_changed BEFORE UPDATE OR DELETE ON conclusions
    FOR EACH ROW EXECUTE FUNCTION refuse_change('the record of conclusions is append-only');
CREATE TRIGGER conclusions_are_never_emptied BEFORE TRUNCATE ON conclusions
    FOR EACH STATEMENT EXECUTE FUNCTION refuse_change('the record of conclusions is append-only');

-- value NULL: the note carries no value, which is not a value of zero.
-- conclusion NULL: the note awaits conclusion.
CREATE TABLE received_notes (
    company              text COLLATE "C" NOT NULL,
    ie                   text COLLATE "C" NOT NULL,
    access_key           text COLLATE "C" NOT NULL CHECK (access_key ~ '^[0-9]{6}[0-9A-Z]{12}[0-9]{26}$'),
    issuer_name          text COLLATE "C" NOT NULL CHECK (char_length(issuer_name) BETWEEN 1 AND 250),
    issued_at            bigint NOT NULL CHECK (issued_at BETWEEN -62135596800000 AND 253402300799000
                                                AND issued_at % 1000 = 0),
    value                double precision,
    manifestation_status text COLLATE "C" NOT NULL CHECK (manifestation_status IN ('0', '1', '2', '3', '4', '5')),
    situation            text COLLATE "C" NOT NULL CHECK (situation IN ('0', '1', '2', '3', '4', '5', '6')),
    conclusion           bigint REFERENCES conclusions (id),
    PRIMARY KEY (company, ie, access_key),
    FOREIGN KEY (company, ie) REFERENCES state_registrations (company, ie)
);

CREATE INDEX received_notes_awaiting ON received_notes (company, ie, issued_at, access_key)
    WHERE conclusion IS NULL;

CREATE TRIGGER concluded_notes_stay_concluded BEFORE UPDATE OF conclusion ON received_notes
    FOR EACH ROW WHEN (OLD.conclusion IS NOT NULL)
    EXECUTE FUNCTION refuse_change('a concluded note stays concluded');
)sql";

// The SQLite file's second version made its notes' issue dates integers;
// here they were integers from the first.
constexpr std::string_view kIntegerIssueDates = "";

// The default is what lets a NOT NULL column be added to a table that already has rows: a database
// at version 2 with three operators comes out at version 3 with all three enabled. An insert that
// leaves the column out gives an enabled operator too, whereas may_manifest, added later, defaults
// to false, so that right must be granted explicitly. A flag is needed beside deletion because
// conclusions.operator references operators (login) and conclusions refuses UPDATE and DELETE: the
// row of an operator who has concluded a closing cannot be removed, but it can still be marked as
// disabled.
constexpr std::string_view kOperatorsEnabled = R"sql(
ALTER TABLE operators ADD COLUMN enabled boolean NOT NULL DEFAULT true;
)sql";

// As in the SQLite file (SqliteSchema.cpp).
constexpr std::string_view kManifestationDays = R"sql(
ALTER TABLE companies ADD COLUMN manifestation_days integer NOT NULL DEFAULT 90
    CHECK (manifestation_days BETWEEN 1 AND 365);
)sql";

// As in the SQLite file.
constexpr std::string_view kStoreGeneration = R"sql(
CREATE TABLE store_generation (
    id         integer PRIMARY KEY CHECK (id = 1),
    generation bigint NOT NULL
);
INSERT INTO store_generation (id, generation) VALUES (1, 0);
)sql";

// As in the SQLite file: the national DF-e distribution.
constexpr std::string_view kDistribution = R"sql(
ALTER TABLE state_registrations ADD COLUMN cnpj text COLLATE "C" CHECK (cnpj ~ '^[0-9A-Z]{12}[0-9]{2}$');
CREATE UNIQUE INDEX state_registrations_by_cnpj ON state_registrations (cnpj) WHERE cnpj IS NOT NULL;

CREATE TABLE distribution_places (
    cnpj        text COLLATE "C" PRIMARY KEY CHECK (cnpj ~ '^[0-9A-Z]{12}[0-9]{2}$'),
    last_nsu    bigint NOT NULL CHECK (last_nsu >= 0),
    max_nsu     bigint NOT NULL CHECK (max_nsu >= 0),
    next_ask_at text COLLATE "C" CHECK (store_moment_is_valid(next_ask_at))
);

CREATE TABLE distribution_leases (
    cnpj       text COLLATE "C" PRIMARY KEY,
    holder     text COLLATE "C" NOT NULL,
    expires_at bigint NOT NULL
);

CREATE TABLE distributed_notes (
    access_key text COLLATE "C" PRIMARY KEY,
    recipient  text COLLATE "C" NOT NULL,
    issuer     text COLLATE "C" NOT NULL,
    situation  integer NOT NULL CHECK (situation IN (1, 2, 3)),
    nsu        bigint NOT NULL CHECK (nsu > 0),
    proc_xml   text COLLATE "C"
);

CREATE TABLE note_events (
    access_key    text COLLATE "C" NOT NULL,
    event_type    integer NOT NULL,
    sequence      integer NOT NULL CHECK (sequence > 0),
    author        text COLLATE "C" NOT NULL,
    protocol      text COLLATE "C" NOT NULL,
    registered_at text COLLATE "C" NOT NULL CHECK (store_moment_is_valid(registered_at)),
    nsu           bigint NOT NULL CHECK (nsu > 0),
    xml           text COLLATE "C",
    PRIMARY KEY (access_key, event_type, sequence)
);
)sql";

// As in the SQLite file (SqliteSchema.cpp).
constexpr std::string_view kOperatorsMayManifest = R"sql(
ALTER TABLE operators ADD COLUMN may_manifest boolean NOT NULL DEFAULT false;
)sql";

// The counter table can hold one row only, as id is both the primary key and fixed at 1. It starts
// at 0 while lot_id starts at 1, so it must be raised before its value can number a lot. A lot's
// row goes in before its events, which reference it. The events' key leaves out lot_id, so an
// event carried again by another lot updates its row instead of adding one. Until an answer comes,
// status and record_xml may be NULL, but reason, protocol and registered_at need a text, if only
// an empty one. The partial index holds just the events still 'sent'.
constexpr std::string_view kManifestations = R"sql(
CREATE TABLE manifestation_lot_numbers (
    id       integer PRIMARY KEY CHECK (id = 1),
    last_lot bigint NOT NULL CHECK (last_lot >= 0)
);
INSERT INTO manifestation_lot_numbers (id, last_lot) VALUES (1, 0);

CREATE TABLE manifestation_lots (
    lot_id   bigint PRIMARY KEY CHECK (lot_id BETWEEN 1 AND 999999999999999),
    cnpj     text COLLATE "C" NOT NULL,
    company  text COLLATE "C" NOT NULL,
    ie       text COLLATE "C" NOT NULL,
    operator text COLLATE "C" NOT NULL,
    sent_at  text COLLATE "C" NOT NULL CHECK (store_moment_is_valid(sent_at))
);

CREATE TABLE manifestation_events (
    access_key    text COLLATE "C" NOT NULL,
    event_type    integer NOT NULL CHECK (event_type IN (210200, 210210, 210220, 210240)),
    sequence      integer NOT NULL CHECK (sequence BETWEEN 1 AND 99),
    lot_id        bigint NOT NULL REFERENCES manifestation_lots (lot_id),
    justification text COLLATE "C" NOT NULL,
    state         text COLLATE "C" NOT NULL CHECK (state IN ('sent', 'registered', 'refused')),
    status        integer,
    reason        text COLLATE "C" NOT NULL,
    protocol      text COLLATE "C" NOT NULL,
    registered_at text COLLATE "C" NOT NULL,
    record_xml    text COLLATE "C",
    PRIMARY KEY (access_key, event_type, sequence)
);

CREATE INDEX manifestation_events_sent ON manifestation_events (lot_id) WHERE state = 'sent';

ALTER TABLE companies ADD COLUMN auto_ciencia integer NOT NULL DEFAULT 0 CHECK (auto_ciencia IN (0, 1));
)sql";

// The partial index of awaiting notes carries the pending list's other
// columns, so the list can be read from the index alone.
constexpr std::string_view kAwaitingNotesCovered = R"sql(
DROP INDEX received_notes_awaiting;
CREATE INDEX received_notes_awaiting ON received_notes (company, ie, issued_at, access_key)
    INCLUDE (issuer_name, manifestation_status, situation, value)
    WHERE conclusion IS NULL;
)sql";

// The audit trail, as SQLite's; append-only, as the record of conclusions.
constexpr std::string_view kAuditTrail = R"sql(
CREATE TABLE audit_trail (
    id          bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    recorded_at text COLLATE "C" NOT NULL CHECK (store_moment_is_valid(recorded_at)),
    actor       text COLLATE "C" NOT NULL,
    behind      text COLLATE "C" NOT NULL,
    what        text COLLATE "C" NOT NULL
);

CREATE INDEX audit_trail_by_moment ON audit_trail (recorded_at);

CREATE TRIGGER audit_trail_is_never_changed BEFORE UPDATE OR DELETE ON audit_trail
    FOR EACH ROW EXECUTE FUNCTION refuse_change('the audit trail is append-only');
CREATE TRIGGER audit_trail_is_never_emptied BEFORE TRUNCATE ON audit_trail
    FOR EACH STATEMENT EXECUTE FUNCTION refuse_change('the audit trail is append-only');
)sql";

// An entry's position is its version number: ApplyMigrations runs entry number - 1 and then
// records number. With these ten entries, a database at version 8 gets the ninth and tenth, at
// indexes 8 and 9, and ends at version 10; one already at 10 runs nothing. Moving, removing or
// inserting an entry before the end would therefore make existing databases skip a step or run one
// twice. The second entry keeps its place, although issued_at is a bigint from the first, so that
// later numbers match the SQLite list. The names appear in the error message when a step fails; no
// entry sets Convert.
constexpr TMigration kMigrations[] = {
    {"companies, state registrations, operators, conclusions, received notes", kInitialSchema},
    {"issue date-times of notes as integers", kIntegerIssueDates},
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

// The span refers to a constant array with static storage, so it stays valid for the whole run and
// the caller neither copies nor frees anything. Its size matters as much as its content:
// ApplyMigrations takes it as the highest version this program knows. With ten entries, a database
// at version 11 is refused with the SchemaNewer message before any step runs, and the transaction
// is rolled back. Appending an entry to the array is thus all it takes to raise the known version,
// and once a database has been migrated by the longer list, a program with the shorter one no
// longer accepts it.
std::span<const TMigration> PostgresMigrations() { return kMigrations; }

}  // namespace server
