// The store's side of the DF-e distribution on both engines: establishments
// by CNPJ, documents applied with the place's move, leases per CNPJ and
// what a holder that died leaves of them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "ServerFixture.h"
#include "contract/EServerError.h"
#include "store/EStoreError.h"
#include "store/Migrations.h"
#include "store/SqliteSchema.h"

using namespace server;
using namespace servertest;

namespace {

// Drives the store's distribution calls through a fixture that gives each test one company with
// one IE and its CNPJ. Small builders make the documents, Apply writes them together with the
// place reached, and the results are read back partly through the store and partly by raw SQL, so
// a fault in the store's own reading cannot hide one in its writing. Comparing a dump of the
// tables before and after shows that a repeated or failed Apply changed nothing. The lease tests
// set several holders against each other on one database, and the last test migrates an SQLite
// file of its own, outside the fixture.
constexpr const char* kCnpj = "11222333000181";

class DistributionLedgerTest : public StoreTest {
protected:
    // A skip in the base SetUp returns only from the base, so it has to be asked about here before
    // the store is touched. The CNPJ goes in with punctuation while kCnpj has none: the lookups
    // below work only if the store strips it.
    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped()) return;
        store->AddCompany({"01", "Empresa Um"});
        store->AddStateRegistration({"01", "100", 10, Date(2026, 1, 10), "11.222.333/0001-81"});
        here = {kCnpj, "01", "100"};
    }

    // The name and the value come from n, so two notes are told apart in a dump: n = 2 gives
    // "Emitente 2" and 102.0.
    static TDistributedDocument Summary(std::uint64_t nsu, int n, int situation = 1) {
        TDistributedNote note{
            Key(n), "12345678000195", "Emitente " + std::to_string(n), At(2026, 1, 5, 10, 30), 100.0 + n, situation,
            ""};
        return {nsu, "resNFe_v1.01.xsd", note};
    }
    // Starts from the summary of the same n, so key, issuer and issue date agree and both
    // documents are about one note. Only the name and the value differ, which lets a test see
    // whether the whole note replaced what the summary wrote.
    static TDistributedDocument Whole(std::uint64_t nsu, int n, std::string xml) {
        TDistributedDocument document = Summary(nsu, n);
        document.Schema = "procNFe_v4.00.xsd";
        auto& note = std::get<TDistributedNote>(document.Content);
        note.IssuerName = "Emitente Completo " + std::to_string(n);
        note.Value = 999.5;
        note.CompressedXml = std::move(xml);
        return document;
    }
    // The long number ends in the NSU, so events made with different NSUs differ in it even when
    // note and type are the same.
    static TDistributedDocument Event(std::uint64_t nsu, int n, int type, TDateTime at, int sequence = 1) {
        return {nsu, "resEvento_v1.01.xsd",
                TDistributedEvent{Key(n), type, sequence, kCnpj, at, "135260000000" + std::to_string(nsu), ""}};
    }

    // The note's status and situation under 01/100, "" when it is not there.
    std::string StatusAndSituation(int n) {
        // Both columns are joined into one text, status first: "43" reads as manifestation status
        // 4 and situation 3.
        auto row = Raw().Query(
            "SELECT manifestation_status || situation FROM received_notes WHERE company = '01' AND ie = '100' "
            "AND access_key = ?1",
            Key(n));
        return row.Step() ? std::string(row.Text(0)) : "";
    }

    // Every row the distribution writes, for comparing before and after.
    std::string Everything() {
        // NULL joined to text gives NULL in SQL, which would lose the whole row, hence a COALESCE
        // on each column that may be empty. The places come last on purpose: a test cuts the text
        // at the CNPJ to compare notes and events without the place.
        std::string all;
        for (const char* sql :
             {"SELECT access_key || issuer_name || issued_at || COALESCE(value, -1) || manifestation_status || "
              "situation FROM received_notes ORDER BY access_key",
              "SELECT access_key || issuer || situation || nsu || COALESCE(proc_xml, '-') FROM distributed_notes "
              "ORDER BY access_key",
              "SELECT access_key || event_type || sequence || nsu FROM note_events ORDER BY access_key, event_type",
              "SELECT cnpj || last_nsu || max_nsu || COALESCE(next_ask_at, '-') FROM distribution_places"}) {
            auto rows = Raw().Query(sql);
            while (rows.Step()) all += std::string(rows.Text(0)) + "\n";
        }
        return all;
    }

    // The CNPJ with the company and IE it belongs to, as Apply expects them; a test that needs a
    // mismatch builds its own.
    TEstablishment here;
};

INSTANTIATE_TEST_SUITE_P(Engines, DistributionLedgerTest, kEngines, EngineName);

// IE 200 is added without a CNPJ, so it must show up in WithoutCnpj and not among the
// establishments.
TEST_P(DistributionLedgerTest, EstablishmentsAreTheIesWithACnpjOneIePerCnpj) {
    store->AddStateRegistration({"01", "200", 10, Date(2026, 1, 10)});
    store->AddCompany({"02", "Empresa Dois"});
    store->AddStateRegistration({"02", "300", 10, Date(2026, 1, 10), "12abc34501de35"});
    const auto listed = store->Establishments();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].Cnpj, kCnpj) << "kept without punctuation";
    EXPECT_EQ(listed[1].Cnpj, "12ABC34501DE35") << "letters upper-case";
    EXPECT_EQ(listed[1].Company, "02");
    ASSERT_EQ(store->WithoutCnpj().size(), 1u);
    EXPECT_EQ(store->WithoutCnpj()[0].Ie, "200");
    EXPECT_EQ(store->StateRegistration("01", "100").Cnpj, kCnpj);

    // Each CNPJ is tried on IE 200 and paired with a part of the message it must bring. The first
    // is valid but already held by IE 100. The last has wrong check digits: for 112223330001 the
    // weighted sums are 102 and then 120, whose remainders by 11 are 3 and 10, giving 8 and 1.
    const struct {
        std::string cnpj, error;
    } refused[] = {
        {"11.222.333/0001-81", "O CNPJ '11222333000181' já é o estabelecimento da IE '100' da empresa '01'"},
        {"1122233300018", "não tem 14 caracteres"},
        {"112223330001A1", "'A' na posição 13, onde só cabe um dígito"},
        {"1122#333000181", "'#' na posição 5, onde só cabem dígitos e letras A-Z"},
        {"11222333000182", "dígitos verificadores errados (seriam 81)"},
    };
    for (const auto& c : refused) {
        try {
            // Only the fourth member is set; the empty ones before it leave the other data of the
            // IE alone.
            store->ChangeStateRegistration("01", "200", {{}, {}, {}, c.cnpj});
            ADD_FAILURE() << c.cnpj << " was taken";
        } catch (const EServerError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
    EXPECT_FALSE(store->StateRegistration("01", "200").Cnpj);
    // An empty text removes the CNPJ, unlike a member left unset. This must come before the next
    // change, since IE 200 can take the CNPJ only once IE 100 has given it up.
    store->ChangeStateRegistration("01", "100", {{}, {}, {}, ""});
    EXPECT_FALSE(store->StateRegistration("01", "100").Cnpj) << "an empty CNPJ takes it away";
    store->ChangeStateRegistration("01", "200", {{}, {}, {}, kCnpj});
    store->ChangeStateRegistration("01", "200", {"201"});
    EXPECT_EQ(store->StateRegistration("01", "201").Cnpj, kCnpj) << "a corrected IE keeps its establishment";
}

TEST_P(DistributionLedgerTest, NotesAndEventsArriveOnceWhateverTheRepeats) {
    // The length is given because a string built from the pointer alone would end at the first
    // NUL, after two bytes. The 15 are 4 bytes, the 10 of the tag and 1 more.
    const std::string xml("\x78\x9c\x00\x01<procNFe/>\xff", 15);  // any bytes, NULs included
    // NSUs 3 to 5 are about note 1 and 6 to 8 about note 2, each beginning with its summary, so
    // the later documents have a row to change.
    const std::vector<TDistributedDocument> answer = {
        Summary(3, 1), Event(4, 1, 210210, At(2026, 1, 6, 9, 0)), Whole(5, 1, xml),
        Summary(6, 2), Event(7, 2, 210200, At(2026, 1, 7, 9, 0)), Event(8, 2, 110111, At(2026, 1, 8, 9, 0)),
    };
    TDistributionPlace next{8, 20, At(2026, 1, 8, 11, 0)};
    store->Apply(here, answer, next);
    EXPECT_EQ(StatusAndSituation(1), "43") << "Ciência: manifested, not in the system";
    EXPECT_EQ(StatusAndSituation(2), "15") << "confirmed, then cancelled";
    EXPECT_EQ(store->NoteXml(Key(1)), xml);
    EXPECT_FALSE(store->NoteXml(Key(2))) << "only a summary came";
    const auto details = store->NoteDetails(Key(1));
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0].Note.IssuerName, "Emitente Completo 1") << "the whole note completes the summary";
    EXPECT_EQ(details[0].Note.Value, 999.5);
    EXPECT_EQ(details[0].IssuerCnpj, "12345678000195");
    ASSERT_EQ(details[0].Events.size(), 1u);
    EXPECT_EQ(details[0].Events[0].EventType, 210210);
    const TDistributionPlace place = store->Place(kCnpj);
    EXPECT_EQ(place.LastNsu, 8u);
    EXPECT_EQ(place.MaxNsu, 20u);
    EXPECT_EQ(place.NextAskAt, next.NextAskAt);

    const std::string before = Everything();
    store->Apply(here, answer, next);
    EXPECT_EQ(Everything(), before) << "a repeated answer applied something twice";
    // Events now come before the summaries of their notes, and the place offered is 3, behind the
    // 8 already stored.
    const std::vector<TDistributedDocument> reversed(answer.rbegin(), answer.rend());
    store->Apply(here, reversed, {3, 20, {}});
    // Only the text before the first CNPJ is compared, which is the notes and events; the place
    // has its own check below.
    EXPECT_EQ(Everything().substr(0, before.find(kCnpj)), before.substr(0, before.find(kCnpj)))
        << "an older answer in another order applied something";
    EXPECT_EQ(store->Place(kCnpj).LastNsu, 8u) << "the place never goes back";
    EXPECT_EQ(Awaiting("01", "100"), 2u);
}

// The company's own word on a note stands: a conclusion, a conclusive
// manifestation against a later Ciência, a situation its system set.
TEST_P(DistributionLedgerTest, WhatTheCompanyDidIsNeverTakenBack) {
    // Note 2 is imported alone and concluded before notes 1 and 3 arrive, so the conclusion covers
    // only note 2. Importing all three first would conclude them together and leave nothing open
    // to test.
    Import({Note("01", "100", 2)});
    AddOperator("ana", true, true);
    store->Conclude({"01", "100", Date(2026, 1, 10), "ana"}, At(2026, 1, 10, 12, 0));
    auto confirmed = Note("01", "100", 1);
    confirmed.ManifestationStatus = '1';
    confirmed.Situation = '0';
    Import({confirmed, Note("01", "100", 3)});

    // Note 1 gets a Ciência over its confirmation, note 2 a new situation and a cancellation after
    // its conclusion, and note 3 a manifestation where it had no conclusive one.
    store->Apply(here,
                 {Summary(1, 1), Event(2, 1, 210210, At(2026, 1, 9, 9, 0)), Summary(3, 2, 3),
                  Event(4, 2, 110111, At(2026, 1, 9, 9, 0)), Event(5, 3, 210220, At(2026, 1, 9, 9, 0))},
                 {5, 5, {}});
    EXPECT_EQ(StatusAndSituation(1), "10") << "a Ciência does not take back a confirmation";
    EXPECT_EQ(StatusAndSituation(2), "01") << "a concluded note changed";
    EXPECT_EQ(StatusAndSituation(3), "21") << "the event sets the status; the system's situation stays";
    store->Apply(here, {Event(6, 3, 110111, At(2026, 1, 9, 10, 0))}, {6, 6, {}});
    EXPECT_EQ(StatusAndSituation(3), "24") << "a cancellation shows whatever the system said";
}

TEST_P(DistributionLedgerTest, AFailingApplyLeavesPlaceAndNotesAsTheyWere) {
    store->Apply(here, {Summary(1, 1)}, {1, 9, {}});
    const std::string before = Everything();
    // The bad document follows a good one, so the first note must be undone as well: an Apply that
    // wrote document by document would leave note 2 behind.
    TDistributedDocument bad = Summary(3, 3);
    std::get<TDistributedNote>(bad.Content).IssuerName = "";
    EXPECT_THROW(store->Apply(here, {Summary(2, 2), bad}, {3, 9, {}}), EStoreError);
    EXPECT_EQ(Everything(), before);
    EXPECT_EQ(store->Place(kCnpj).LastNsu, 1u);

    const TEstablishment moved{kCnpj, "01", "200"};
    // IE 200 exists but has no CNPJ, so the refusal comes from the establishment not matching and
    // not from an unknown IE.
    store->AddStateRegistration({"01", "200", 10, Date(2026, 1, 10)});
    try {
        store->Apply(moved, {Summary(2, 2)}, {2, 9, {}});
        ADD_FAILURE() << "applied to an IE that is not the CNPJ's";
    } catch (const EStoreError& e) {
        EXPECT_NE(
            std::string(e.what()).find("não é mais o estabelecimento da IE '200' da empresa '01'; nada foi gravado"),
            std::string::npos)
            << e.what();
    }
    EXPECT_EQ(Everything(), before);
}

TEST_P(DistributionLedgerTest, OneLeasePerCnpjAcrossServersUntilReleasedOrExpired) {
    // A second store on the same database stands for another server.
    TStore other({Db(), false});
    auto first = store->TryLease(kCnpj);
    ASSERT_TRUE(first);
    EXPECT_FALSE(store->TryLease(kCnpj));
    EXPECT_FALSE(other.TryLease(kCnpj)) << "another server took a held lease";
    EXPECT_TRUE(other.TryLease("12ABC34501DE35")) << "leases are per CNPJ";
    first.reset();
    auto second = other.TryLease(kCnpj);
    ASSERT_TRUE(second) << "a released lease stayed taken";
    // Putting the expiry at 0 makes the lease long past without waiting for it. The object in
    // second still believes it holds the lease, which the release further down relies on.
    Raw().Run("UPDATE distribution_leases SET expires_at = 0");
    auto third = store->TryLease(kCnpj);
    EXPECT_TRUE(third) << "the lease of a server that stopped never frees itself";
    second.reset();
    EXPECT_FALSE(other.TryLease(kCnpj)) << "the old holder's release took the new holder's lease";
}

// A holder in a process of its own, killed (SIGKILL) without its release:
// refused while it lived, its lease is taken at once once it is gone.
TEST_P(DistributionLedgerTest, TheLeaseOfAHolderKilledIsTakenAtOnce) {
    // The child writes one byte once it has tried for the lease, so the parent needs no guessed
    // delay before its own try.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_NE(holder, -1);
    if (holder == 0) {
        close(ready[0]);
        char taken = '0';
        try {
            // The child opens its own store, because an SQLite connection must not be used across
            // a fork.
            TStore own({Db(), false});
            auto lease = own.TryLease(kCnpj);
            taken = lease ? '1' : '0';
            if (write(ready[1], &taken, 1) == 1) pause();
        } catch (const std::exception&) {
        }
        // Leaves without running the parent's exit handlers or returning into the test runner. It
        // is reached when the store throws or the write fails; the pipe then closes with no byte
        // in it.
        _exit(1);
    }
    // With its own write end still open, the parent would wait forever in read if the child died
    // without writing.
    close(ready[1]);
    char taken = 0;
    const bool told = read(ready[0], &taken, 1) == 1;
    close(ready[0]);
    const bool refusedWhileAlive = told && !store->TryLease(kCnpj);
    // The checks wait until the child is killed and reaped, since an ASSERT that failed earlier
    // would return and leave it paused. After waitpid the holder is surely gone when the lease is
    // tried again.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    ASSERT_TRUE(told) << "the holder's process failed";
    ASSERT_EQ(taken, '1') << "the holder took no lease";
    EXPECT_TRUE(refusedWhileAlive) << "a live holder's lease was taken";
    EXPECT_TRUE(store->TryLease(kCnpj)) << "a killed holder's lease still blocks its CNPJ";
}

TEST(Migrations, IesOfAnOlderFileHaveNoCnpjUntilSet) {
    TTempDir dir;
    const auto old = dir.Path() / "version5.db";
    {
        TSqliteConnection db(old, TSqliteConnection::TMode::Create, 1000);
        // Only the first five migrations run, and the block closes this connection before the
        // store opens the file and brings it up to date.
        ApplyMigrations(db, SqliteMigrations().first(5));
        db.Execute(
            "INSERT INTO companies (code, name) VALUES ('01', 'Empresa Um');"
            "INSERT INTO state_registrations VALUES ('01', '100', 10, '2026-01-10');");
    }
    TStore migrated({old.string(), false});
    EXPECT_FALSE(migrated.StateRegistration("01", "100").Cnpj);
    EXPECT_TRUE(migrated.Establishments().empty());
    ASSERT_EQ(migrated.WithoutCnpj().size(), 1u);
    EXPECT_EQ(migrated.Place(kCnpj).LastNsu, 0u) << "a CNPJ never fetched starts at 0";
}

}  // namespace
