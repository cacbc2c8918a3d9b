// Notes' issue date-times as the store keeps them: the migration of a store
// of schema version 1, whose dates are texts, and the moments at the edges
// of what the store takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "ServerFixture.h"
#include "core/TDataPacket.h"
#include "data/TDataPacketReader.h"
#include "rdm/PendenciasPackets.h"
#include "rdm/TWorkerPool.h"
#include "store/EStoreError.h"
#include "store/Migrations.h"
#include "store/SqliteSchema.h"

using namespace server;
using namespace servertest;

namespace {

// A note of a version 1 store: its date as that schema held it.
struct TOldNote {
    int key;
    const char* issuedAt;
    TDateTime moment;  // what the text means
};

// Midnight against the second before it, equal moments ordered by key, the
// first and last moments the store takes, and wall-clock readings that
// America/Sao_Paulo's DST changes skipped (2018-11-04 00:30) and repeated
// (2019-02-16 23:30): kept as the readings they are, with no offset applied.
const TOldNote kOldNotes[] = {
    {7, "2026-01-05 00:00:00", Date(2026, 1, 5)},
    {3, "2026-01-04 23:59:59", At(2026, 1, 4, 23, 59, 59)},
    {5, "2026-01-05 10:30:00", At(2026, 1, 5, 10, 30)},
    {4, "2026-01-05 10:30:00", At(2026, 1, 5, 10, 30)},
    {1, "9999-12-31 23:59:59", At(9999, 12, 31, 23, 59, 59)},
    {2, "0001-01-01 00:00:00", Date(1, 1, 1)},
    {6, "2018-11-04 00:30:00", At(2018, 11, 4, 0, 30)},
    {8, "2019-02-16 23:30:00", At(2019, 2, 16, 23, 30)},
};

void Insert(TSqliteConnection& db, int key, std::string_view issuedAt) {
    db.Run(
        "INSERT INTO received_notes (company, ie, access_key, issuer_name, issued_at, value, "
        "manifestation_status, situation) VALUES ('01', '100', ?1, ?2, ?3, ?4, '1', '2')",
        Key(key), "Emitente " + std::to_string(key), issuedAt,
        key % 3 ? std::optional<double>(key * 1.25) : std::nullopt);
}

// A store as schema version 1 made it, with a company, an IE and the notes.
void MakeVersion1Store(const std::filesystem::path& file, std::span<const TOldNote> notes) {
    TSqliteConnection db(file, TSqliteConnection::TMode::Create, 1000);
    ApplyMigrations(db, SqliteMigrations().first(1));
    db.Execute(
        "INSERT INTO companies VALUES ('01', 'Empresa 01');"
        "INSERT INTO state_registrations VALUES ('01', '100', 10, '2026-01-10');");
    for (const TOldNote& note : notes) Insert(db, note.key, note.issuedAt);
}

std::string Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class IssueDatesTest : public StoreTest {
protected:
    std::filesystem::path OldFile() const { return dir.Path() / "version1.db"; }

    TDataPacket Pending(TStore& from) { return AwaitingNotesPacket(from, builders, "01", "100"); }

    // The same notes imported by this program into the fixture's store.
    void ImportFresh(std::span<const TOldNote> notes) {
        AddPair("01", "100", Date(2026, 1, 10));
        std::vector<TReceivedNote> fresh;
        for (const TOldNote& note : notes) {
            TReceivedNote n = Note("01", "100", note.key);
            n.IssuedAt = note.moment;
            n.Value = note.key % 3 ? std::optional<double>(note.key * 1.25) : std::nullopt;
            n.ManifestationStatus = '1';
            n.Situation = '2';
            fresh.push_back(n);
        }
        Import(fresh);
    }

    TWorkerPool builders{1};
};

// Files written by an older SQLite engine, brought up to date.
INSTANTIATE_TEST_SUITE_P(Sqlite, IssueDatesTest, ::testing::Values(TStoreEngineKind::Sqlite), EngineName);

}  // namespace

TEST_P(IssueDatesTest, AVersion1StoreMigratedGivesThePendingListOfTheSameNotesImportedNow) {
    MakeVersion1Store(OldFile(), kOldNotes);
    TStore migrated({OldFile(), false});
    EXPECT_EQ(migrated.SchemaVersion(), static_cast<int>(SqliteMigrations().size()));
    ImportFresh(kOldNotes);

    const TDataPacket packet = Pending(migrated);
    EXPECT_EQ(packet.Bytes(), Pending(*store).Bytes());
    // And that list is the texts' moments, ordered by moment and key.
    const TPacketTable table = TDataPacketReader::Read(packet);
    const std::vector<std::pair<int, TDateTime>> expected = {
        {2, Date(1, 1, 1)},           {6, At(2018, 11, 4, 0, 30)},
        {8, At(2019, 2, 16, 23, 30)}, {3, At(2026, 1, 4, 23, 59, 59)},
        {7, Date(2026, 1, 5)},        {4, At(2026, 1, 5, 10, 30)},
        {5, At(2026, 1, 5, 10, 30)},  {1, At(9999, 12, 31, 23, 59, 59)},
    };
    ASSERT_EQ(table.RowCount(), expected.size());
    for (std::size_t r = 0; r < expected.size(); ++r) {
        EXPECT_EQ(table.String(0, r), Key(expected[r].first)) << r;
        EXPECT_EQ(table.DateTime(2, r), expected[r].second) << r;
    }
}

// The table is made anew: its index, trigger and foreign keys come back, and
// a concluded note stays concluded.
TEST_P(IssueDatesTest, AMigratedStoreKeepsConclusionsAndTheRulesOfTheTable) {
    MakeVersion1Store(OldFile(), kOldNotes);
    {
        TSqliteConnection db(OldFile(), TSqliteConnection::TMode::OpenExisting, 1000);
        db.Execute("INSERT INTO operators VALUES ('ana', 'pbkdf2-hmac-sha256', 1000, '" + std::string(32, '0') +
                   "', '" + std::string(64, '0') +
                   "', 1, 1);"
                   "INSERT INTO conclusions VALUES (1, '01', '100', '2026-01-10', 'ana', '2026-01-10 09:00:00', 1);");
        db.Run("UPDATE received_notes SET conclusion = 1 WHERE access_key = ?1", Key(4));
    }
    TStore migrated({OldFile(), false});
    std::vector<std::string> awaiting;
    migrated.ForEachAwaitingNote("01", "100", [&](const TAwaitingNote& n) { awaiting.emplace_back(n.AccessKey); });
    EXPECT_EQ(awaiting.size(), std::size(kOldNotes) - 1);
    EXPECT_EQ(std::find(awaiting.begin(), awaiting.end(), Key(4)), awaiting.end()) << "a concluded note came back";

    TSqliteConnection db(OldFile(), TSqliteConnection::TMode::OpenExisting, 1000);
    const std::string refused[] = {
        "UPDATE received_notes SET conclusion = NULL",
        "INSERT INTO received_notes VALUES ('01', '999', '" + Key(50) + "', 'E', 0, NULL, '0', '0', NULL)",
    };
    for (const std::string& sql : refused) EXPECT_THROW(db.Execute(sql), EStoreError) << sql;
    EXPECT_TRUE(db.Query("SELECT 1 FROM sqlite_master WHERE name = 'received_notes_awaiting'").Step());
    EXPECT_FALSE(db.Query("SELECT 1 FROM sqlite_master WHERE name = 'received_notes_with_text_dates'").Step());
}

// A text that does not read as a date-time stops the migration, named with
// its note and file, and the file stays as it was: version 1, texts and all.
TEST_P(IssueDatesTest, AMalformedOldDateFailsTheMigrationNamingItAndLeavesTheFileAsItWas) {
    const struct {
        const char* what;
        const char* issuedAt;
        bool pastTheOldChecks;  // only a file changed behind the store's back holds it
    } cases[] = {
        {"year 0, which version 1's CHECK let in", "0000-06-01 10:00:00", false},
        {"a day that does not exist", "2026-02-30 10:00:00", true},
        {"no date at all", "soon", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(OldFile());
        MakeVersion1Store(OldFile(), kOldNotes);
        {
            TSqliteConnection db(OldFile(), TSqliteConnection::TMode::OpenExisting, 1000);
            if (c.pastTheOldChecks) db.Execute("PRAGMA ignore_check_constraints = ON");
            Insert(db, 99, c.issuedAt);
            Insert(db, 100, "2026-01-06 08:00:00");
        }
        const std::string before = Contents(OldFile());
        try {
            TStore migrated({OldFile(), false});
            ADD_FAILURE() << "migrated";
        } catch (const EStoreError& e) {
            const std::string message = e.what();
            for (const std::string& part :
                 {OldFile().string(), "a nota '" + Key(99) + "'", "data de emissão '" + std::string(c.issuedAt) + "'",
                  std::string("o banco de dados fica na versão 1")})
                EXPECT_NE(message.find(part), std::string::npos) << part << " not in: " << message;
        }
        EXPECT_EQ(Contents(OldFile()), before) << "the file changed";
        TSqliteConnection db(OldFile(), TSqliteConnection::TMode::OpenExisting, 1000);
        EXPECT_EQ(db.SchemaVersion(), 1);
    }
}

// Written by this program and read back: the same moment, in the store and
// in the packet. Milliseconds are dropped, as the text form dropped them.
TEST_P(IssueDatesTest, MomentsAtTheEdgesOfTheStoreRoundTrip) {
    AddPair("01", "100", Date(2026, 1, 10));
    const struct {
        TDateTime written, read;
    } cases[] = {
        {Date(1, 1, 1), Date(1, 1, 1)},
        {At(9999, 12, 31, 23, 59, 59), At(9999, 12, 31, 23, 59, 59)},
        {TDateTime::FromUnixMilliseconds(At(9999, 12, 31, 23, 59, 59).UnixMilliseconds() + 999),
         At(9999, 12, 31, 23, 59, 59)},
        {TDateTime::FromUnixMilliseconds(-500), At(1969, 12, 31, 23, 59, 59)},
        {Date(1970, 1, 1), Date(1970, 1, 1)},
        {At(2018, 11, 4, 0, 30), At(2018, 11, 4, 0, 30)},    // skipped by DST in America/Sao_Paulo
        {At(2019, 2, 16, 23, 30), At(2019, 2, 16, 23, 30)},  // repeated when DST ended there
        {At(2024, 2, 29, 12, 0), At(2024, 2, 29, 12, 0)},
    };
    std::vector<TReceivedNote> notes;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        notes.push_back(Note("01", "100", static_cast<int>(i)));
        notes.back().IssuedAt = cases[i].written;
    }
    Import(notes);
    std::map<std::string, TDateTime> stored;
    store->ForEachAwaitingNote("01", "100",
                               [&](const TAwaitingNote& n) { stored[std::string(n.AccessKey)] = n.IssuedAt; });
    const TPacketTable table = TDataPacketReader::Read(Pending(*store));
    ASSERT_EQ(table.RowCount(), std::size(cases));
    for (std::size_t r = 0; r < table.RowCount(); ++r)
        EXPECT_EQ(table.DateTime(2, r), stored[std::string(table.String(0, r))]);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(stored[Key(static_cast<int>(i))], cases[i].read) << "case " << i;
}
