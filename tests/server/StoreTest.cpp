/*
 * Checks the store from its first opening to several servers writing to one database at once. The
 * parameterised cases run once per engine on the fixture's store: they register companies and IEs,
 * import notes for them, act through the store, and then count rows with plain SQL, so that a
 * wrong answer from the store cannot hide a wrong table. The Migrations cases build SQLite files
 * of their own in a temporary directory and drive ApplyMigrations or an opening over them. Cases
 * with threads join them before they check the totals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <latch>
#include <map>
#include <thread>

#include "ServerFixture.h"
#include "contract/EServerError.h"
#include "store/AwaitingNotesQuery.h"
#include "store/EStoreError.h"
#include "store/Migrations.h"
#include "store/SqliteSchema.h"

using namespace server;
using namespace servertest;

namespace {

// Reads the version over a fresh connection, so it tells what the file holds and not what the
// connection under test believes. It opens no TStore, which would bring an older file up to date.
int VersionOf(const std::filesystem::path& file) {
    TSqliteConnection db(file, TSqliteConnection::TMode::OpenExisting, 1000);
    return db.SchemaVersion();
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, StoreTest, kEngines, EngineName);

TEST_P(StoreTest, AFreshFileGetsTheWholeSchemaAndAReopenKeepsItsData) {
    // The version is the number of migrations applied, so a file made from nothing stands at the
    // length of the whole list.
    EXPECT_EQ(store->SchemaVersion(), static_cast<int>(SqliteMigrations().size()));
    store->AddCompany({"01", "Empresa Um"});
    // The first store is closed before the second opens, so what the reopened one answers comes
    // from the database.
    store.reset();
    TStore reopened({Db(), false});
    EXPECT_EQ(reopened.SchemaVersion(), static_cast<int>(SqliteMigrations().size()));
    EXPECT_TRUE(reopened.HasCompanies());
    EXPECT_EQ(reopened.PasswordIterations(), kTestIterations);
}

// A migration's place in the list is the version it leads to. Applying the longer list to a file
// at version 1 must skip the first step: running it again would fail, as table a exists.
TEST(Migrations, AnOlderFileIsBroughtUpToDateAndAFailedStepLeavesItsVersion) {
    TTempDir dir;
    const auto file = dir.Path() / "m.db";
    const TMigration first[] = {{"table a", "CREATE TABLE a (x INTEGER); INSERT INTO a VALUES (7);"}};
    const TMigration second[] = {first[0], {"table b", "CREATE TABLE b (y INTEGER);"}};
    // The third step fails at its second statement, since table a is there already, after its
    // first has created c. Both have to go, or a later attempt would stumble over c.
    const TMigration broken[] = {second[0], second[1], {"broken", "CREATE TABLE c (z); CREATE TABLE a (x);"}};
    {
        TSqliteConnection db(file, TSqliteConnection::TMode::Create, 1000);
        ApplyMigrations(db, first);
        ApplyMigrations(db, second);
        EXPECT_EQ(db.SchemaVersion(), 2);
        auto kept = db.Query("SELECT x FROM a");
        ASSERT_TRUE(kept.Step());
        EXPECT_EQ(kept.Integer(0), 7);
    }
    {
        TSqliteConnection db(file, TSqliteConnection::TMode::OpenExisting, 1000);
        try {
            ApplyMigrations(db, broken);
            FAIL() << "a failing migration passed";
        } catch (const EStoreError& e) {
            EXPECT_NE(std::string(e.what()).find("A migração 3 do esquema (broken)"), std::string::npos) << e.what();
        }
        EXPECT_EQ(db.SchemaVersion(), 2);
        EXPECT_FALSE(db.Query("SELECT 1 FROM sqlite_master WHERE name = 'c'").Step()) << "half a migration stayed";
    }
    // Asked once more after the failed connection is closed, so that the version is the one left
    // in the file.
    EXPECT_EQ(VersionOf(file), 2);
}

// A file two migrations behind gets both or neither.
TEST(Migrations, TheMigrationsAFileLacksAreAppliedWholeOrNotAtAll) {
    // From version 1 the failing list has a good step 2 and a bad step 3. The version must stay at
    // 1 and not stop at 2, so all the steps a file lacks stand or fall together.
    TTempDir dir;
    const auto file = dir.Path() / "m.db";
    const TMigration first[] = {{"table a", "CREATE TABLE a (x INTEGER);"}};
    const TMigration failing[] = {
        first[0], {"table b", "CREATE TABLE b (y INTEGER);"}, {"broken", "CREATE TABLE a (x);"}};
    const TMigration fixed[] = {first[0], failing[1], {"table c", "CREATE TABLE c (z INTEGER);"}};
    TSqliteConnection db(file, TSqliteConnection::TMode::Create, 1000);
    ApplyMigrations(db, first);
    EXPECT_THROW(ApplyMigrations(db, failing), EStoreError);
    EXPECT_EQ(db.SchemaVersion(), 1);
    EXPECT_FALSE(db.Query("SELECT 1 FROM sqlite_master WHERE name = 'b'").Step()) << "an earlier step stayed";
    // The same connection must still be usable after the failure. This list creates b again, which
    // would be refused had the b of the failed attempt stayed.
    ApplyMigrations(db, fixed);
    EXPECT_EQ(db.SchemaVersion(), 3);
    EXPECT_TRUE(db.Query("SELECT 1 FROM sqlite_master WHERE name = 'b'").Step());
}

TEST(Migrations, AFileNewerThanTheProgramIsRefused) {
    TTempDir dir;
    const auto file = dir.Path() / "new.db";
    {
        TSqliteConnection db(file, TSqliteConnection::TMode::Create, 1000);
        // Just the version number is set and the file has no tables, so the refusal has to come
        // from the number, before any complaint about the schema.
        db.Execute("PRAGMA user_version = 99");
    }
    try {
        TStore store({file, false});
        FAIL() << "opened a newer database";
    } catch (const EStoreError& e) {
        EXPECT_NE(std::string(e.what()).find("está na versão 99 do esquema, mais nova"), std::string::npos) << e.what();
    }
}

TEST(Migrations, AMissingFileOrOneThatIsNoDatabaseIsRefusedByName) {
    TTempDir dir;
    const auto missing = dir.Path() / "missing.db";
    // With false as its second option an opening may not create the database, so a mistyped path
    // gives an error and no empty file.
    EXPECT_THROW(TStore({missing, false}), EStoreError);
    EXPECT_FALSE(std::filesystem::exists(missing)) << "opening created the file";
    const auto text = dir.Path() / "text.db";
    // The stream is a temporary, so the text is flushed and the file closed at the end of this
    // statement, before the store opens it.
    std::ofstream(text) << "this is not a database, just some text that is long enough to have a header";
    try {
        TStore store({text, false});
        FAIL() << "opened a text file";
    } catch (const EStoreError& e) {
        EXPECT_NE(std::string(e.what()).find(text.string()), std::string::npos) << e.what();
    }
}

TEST(Migrations, CompaniesOfAnOlderFileTakeTheDefaultManifestationLimit) {
    TTempDir dir;
    const auto old = dir.Path() / "version3.db";
    {
        TSqliteConnection db(old, TSqliteConnection::TMode::Create, 1000);
        ApplyMigrations(db, SqliteMigrations().first(3));
        // The insert names no columns, so it fits just the two that companies has after the first
        // three migrations. The limit is therefore left for a later migration to fill in.
        db.Execute("INSERT INTO companies VALUES ('01', 'Empresa Um')");
    }
    TStore migrated({old, false});
    EXPECT_EQ(migrated.Company("01").ManifestationDays, kDefaultManifestationDays);
}

TEST_P(StoreTest, AChangeOfACompanySetsWhatItNamesWithinTheLimits) {
    store->AddCompany({"01", "Empresa Um"});
    // An empty member of the change leaves that value alone, and the call returns the company as
    // it was before. Here the default limit comes back although 180 is already stored.
    const TCompanySummary before = store->ChangeCompany("01", {{}, 180});
    EXPECT_EQ(before.ManifestationDays, kDefaultManifestationDays);
    EXPECT_EQ(store->Company("01").ManifestationDays, 180);
    EXPECT_EQ(store->Company("01").Name, "Empresa Um") << "only what the change sets";
    store->ChangeCompany("01", {"Empresa Um Ltda", {}});
    EXPECT_EQ(store->Company("01").ManifestationDays, 180);
    // Two different refusals: a limit of 366 is out of range for a company that exists, while 30
    // would do but there is no company 09.
    EXPECT_THROW(store->ChangeCompany("01", {{}, 366}), EServerError);
    EXPECT_THROW(store->ChangeCompany("09", {{}, 30}), EServerError);
}

TEST_P(StoreTest, AdminWritesRefuseBadValuesAndDuplicatesAndWriteNothing) {
    store->AddCompany({"01", "Empresa Um"});
    store->AddStateRegistration({"01", "123", 10, Date(2026, 1, 10)});
    const std::string name41(41, 'n');
    // The returned function runs long after this call has ended, so it captures the texts by
    // value; references to the parameters would dangle by then.
    const auto company = [&](std::string code, std::string name) {
        return [=, this] { store->AddCompany({code, name}); };
    };
    const auto ie = [&](std::string code, std::string ie, int day) {
        return [=, this] { store->AddStateRegistration({code, ie, day, Date(2026, 1, 10)}); };
    };
    // Each case fails for one reason, told by a piece of its message. The bounds are tried just
    // outside: 41 characters against 40, 17 against 16, days 0 and 32 against 1 to 31. An IE is
    // compared without punctuation, so '1.2-3' clashes with the '123' added above.
    const struct {
        const char* what;
        std::function<void()> write;
        const char* message;
    } cases[] = {
        {"one digit", company("1", "X"), "deve ter dois dígitos"},
        {"letters", company("A1", "X"), "deve ter dois dígitos"},
        {"name too long", company("02", name41), "41 caracteres, mais que os 40"},
        {"empty name", company("02", ""), "deve ser informado"},
        {"blank name", company("02", "   "), "deve ser informado"},
        {"duplicate company", company("01", "Outra"), "já existe"},
        {"IE of unknown company", ie("09", "1", 10), "não está cadastrada"},
        {"IE too long", ie("01", std::string(17, '1'), 10), "mais que os 16"},
        {"empty IE", ie("01", "", 10), "deve ser informado"},
        {"closing day 0", ie("01", "9", 0), "não é um dia do mês"},
        {"closing day 32", ie("01", "9", 32), "não é um dia do mês"},
        {"duplicate IE", ie("01", "123", 5), "já tem a IE"},
        {"IE written with punctuation", ie("01", "1.2-3", 5), "já tem a IE '123', a mesma que '1.2-3' sem pontuação"},
    };
    for (const auto& c : cases) {
        try {
            c.write();
            // Does not end the test, so one value wrongly accepted still lets the remaining cases
            // run.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const EServerError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
    // The company and the IE added at the start are the single rows left, so no refused write left
    // anything behind.
    EXPECT_EQ(Count("SELECT count(*) FROM companies"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM state_registrations"), 1);
}

TEST_P(StoreTest, LengthsCountCharactersNotBytes) {
    const std::string forty = "Comércio de Peças São João Ltda - Filial";  // 40 characters, more bytes
    // Guards the test itself: in UTF-8 the four accented letters take two bytes each, 44 bytes for
    // 40 characters. With equal counts the test would prove nothing.
    ASSERT_GT(forty.size(), 40u);
    EXPECT_NO_THROW(store->AddCompany({"01", forty}));
    EXPECT_THROW(store->AddCompany({"02", forty + "é"}), EServerError);
    // \xC3 opens a two-byte character whose second byte never comes. The text is short enough, so
    // its length cannot be what refuses it.
    EXPECT_THROW(store->AddCompany({"03", "bad \xC3"}), EServerError) << "invalid UTF-8 stored";
}

TEST_P(StoreTest, TheRecordOfConclusionsAndConcludedNotesCannotBeRewritten) {
    AddOperator("ana", true, true);
    AddPair("01", "123", Date(2026, 1, 10));
    Import({Note("01", "123", 1)});
    ASSERT_EQ(store->Conclude({"01", "123", Date(2026, 1, 10), "ana"}, At(2026, 1, 10, 9, 0)).Outcome,
              TConclusionOutcome::Recorded);
    // These go straight to the database, past the store's own checks, so it is the schema that
    // must refuse them. The last would set a concluded note free to be concluded again.
    const char* tampering[] = {
        "UPDATE conclusions SET operator = 'ana', closing_date = '2026-01-11'",
        "DELETE FROM conclusions",
        "UPDATE received_notes SET conclusion = NULL",
    };
    for (const char* sql : tampering) EXPECT_THROW(Raw().Execute(sql), EStoreError) << sql;
    EXPECT_EQ(Count("SELECT count(*) FROM conclusions WHERE closing_date = '2026-01-10'"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM received_notes WHERE conclusion IS NULL"), 0);
}

// The pending list, the store's largest read, never visits the table.
TEST_P(StoreTest, ThePendingListIsReadFromTheIndexAlone) {
    AddPair("01", "100", At(2026, 1, 31, 0, 0));
    Import(VariedNotes("01", "100", 0, 50));
    // PostgreSQL would scan so small a table whole; what counts is that the
    // index holds all the list needs.
    if (OnPostgres())
        for (const char* off : {"SET enable_seqscan = off", "SET enable_bitmapscan = off"}) Raw().Run(off);
    for (const char* query : {kAwaitingNotesQuery, kAwaitingNotesFromLastQuery}) {
        // The plan is asked for on the connection whose settings were changed above, as SET lasts
        // for the session. The two arguments fill in the company and the IE, as in the real read.
        auto plan = Raw().Query(std::string(OnPostgres() ? "EXPLAIN " : "EXPLAIN QUERY PLAN ") + query, "01", "100");
        // PostgreSQL gives each line of the plan as its one column; SQLite gives id, parent, an
        // unused number and then the description, hence column 3.
        std::string steps;
        while (plan.Step()) steps += std::string(plan.Text(OnPostgres() ? 0 : 3)) + "\n";
        // Both wordings mean that the rows are answered from the index. Adding a column to the
        // query without adding it to the index makes this fail.
        EXPECT_NE(steps.find(OnPostgres() ? "Index Only Scan" : "COVERING INDEX"), std::string::npos) << steps;
        EXPECT_NE(steps.find("received_notes_awaiting"), std::string::npos) << steps;
    }
}

TEST_P(StoreTest, ARepeatedConclusionWritesNothingAndLeavesTheGeneration) {
    AddOperator("ana", true, true);
    AddPair("01", "123", Date(2026, 1, 10));
    Import({Note("01", "123", 1)});
    // Reads the generation and no notes: returning false from the first callback ends the read, so
    // the empty second one must never be called. A result of -1 would mean that no generation was
    // given.
    const auto generation = [&] {
        std::int64_t seen = -1;
        store->ReadAwaitingNotes("01", "123", TListEnd::First,
                                 {[&](std::int64_t g) {
                                      seen = g;
                                      return false;
                                  },
                                  {}});
        return seen;
    };
    const TConclusionRequest request{"01", "123", Date(2026, 1, 10), "ana"};
    ASSERT_EQ(store->Conclude(request, At(2026, 1, 10, 9, 0)).Outcome, TConclusionOutcome::Recorded);
    const std::int64_t recorded = generation();
    // Asked five minutes later, so a different moment does not make it a new conclusion: the
    // company, the IE and the closing date are the same.
    EXPECT_EQ(store->Conclude(request, At(2026, 1, 10, 9, 5)).Outcome, TConclusionOutcome::AlreadyRecorded);
    EXPECT_EQ(generation(), recorded);
    EXPECT_EQ(Count("SELECT count(*) FROM conclusions"), 1);
}

TEST_P(StoreTest, TheSchemaRefusesWhatTheCodeWouldNeverWrite) {
    AddPair("01", "123", Date(2026, 1, 10));
    const std::string good = Key(1);
    const std::string insert =
        "INSERT INTO received_notes (company, ie, access_key, issuer_name, issued_at, value, "
        "manifestation_status, situation) VALUES ";
    // 1767261600000: 2026-01-01 10:00:00.
    const std::string rows[] = {
        "('01', '123', '" + good.substr(0, 43) + "', 'E', 1767261600000, 1, '0', '0')",  // 43 characters
        "('01', '123', '" + good + "', 'E', '2026-01-01 10:00:00', 1, '0', '0')",        // date as text
        "('01', '123', '" + good + "', 'E', 1767261600500, 1, '0', '0')",                // not to the second
        "('01', '123', '" + good + "', 'E', -62135596801000, 1, '0', '0')",              // before year 1
        "('01', '123', '" + good + "', 'E', 253402300800000, 1, '0', '0')",              // after year 9999
        "('01', '123', '" + good + "', 'E', 1767261600000, 1, '6', '0')",                // status 6
        "('01', '123', '" + good + "', 'E', 1767261600000, 1, '0', '7')",                // situation 7
        "('01', '999', '" + good + "', 'E', 1767261600000, 1, '0', '0')",                // unknown IE
        "('01', '123', '" + good + "', 'E', 1767261600000, 'ten', '0', '0')",            // value as text
    };
    for (const std::string& row : rows) EXPECT_THROW(Raw().Execute(insert + row), EStoreError) << row;
    EXPECT_EQ(Count("SELECT count(*) FROM received_notes"), 0);
    EXPECT_NO_THROW(Raw().Execute(insert + "('01', '123', '" + good + "', 'E', 1767261600000, 1, '0', '0')"))
        << "the rows above were refused for another reason than the one shown";
}

// Readers on their own connections go on while one writer commits batches;
// every read sees whole batches only.
TEST_P(StoreTest, ConcurrentReadersSeeOnlyWholeWrites) {
    AddPair("01", "123", Date(2026, 1, 10));
    constexpr int kBatches = 20, kBatchSize = 5;
    // Failures are gathered in a flag the threads share and checked once they have ended; both are
    // atomic because several threads use them at the same time.
    std::atomic<bool> done = false, torn = false;
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r)
        readers.emplace_back([&] {
            // Batches have 5 notes, so a count that 5 does not divide, such as 7, shows a batch
            // half written. Zero passes too, for reads that come before the first commit.
            while (!done)
                if (Awaiting("01", "123") % kBatchSize != 0) torn = true;
        });
    for (int b = 0; b < kBatches; ++b) {
        std::vector<TReceivedNote> batch;
        // Numbers run on from batch to batch, 0 to 99, so no note repeats another and the final
        // count is exactly 100.
        for (int i = 0; i < kBatchSize; ++i) batch.push_back(Note("01", "123", b * kBatchSize + i));
        Import(batch);
    }
    // Must come before the joins: the readers loop until they see it.
    done = true;
    for (auto& t : readers) t.join();
    EXPECT_FALSE(torn);
    EXPECT_EQ(Awaiting("01", "123"), static_cast<std::size_t>(kBatches * kBatchSize));
}

// Writers from many threads are serialised: the same conclusion asked at
// once by all of them is recorded exactly once.
TEST_P(StoreTest, ConcurrentConclusionsOfOneClosingRecordItOnce) {
    AddOperator("ana", true, true);
    AddPair("01", "123", Date(2026, 1, 10));
    Import({Note("01", "123", 1), Note("01", "123", 2)});
    std::atomic<int> recorded = 0, repeated = 0;
    std::vector<std::thread> writers;
    for (int w = 0; w < 8; ++w)
        writers.emplace_back([&] {
            const auto outcome =
                store->Conclude({"01", "123", Date(2026, 1, 10), "ana"}, At(2026, 1, 10, 9, 0)).Outcome;
            // The conditional picks the counter itself, not its value, so the increment is atomic.
            // Anything but Recorded counts as repeated, and 8 writers must give 1 and 7.
            ++(outcome == TConclusionOutcome::Recorded ? recorded : repeated);
        });
    for (auto& t : writers) t.join();
    EXPECT_EQ(recorded, 1);
    EXPECT_EQ(repeated, 7);
    EXPECT_EQ(Count("SELECT count(*) FROM conclusions"), 1);
    // The record says how many notes it took: both, whichever thread won.
    EXPECT_EQ(Count("SELECT notes FROM conclusions"), 2);
}

// Two stores on one database are two servers: no lock in the program is
// shared, only the database's. Moving the closings on from both at once
// moves each one once, and the counts say so.
TEST_P(StoreTest, TwoStoresOnOneDatabaseMoveEachConcludedClosingOnce) {
    constexpr int kPairs = 20;
    AddOperator("ana", true, true);
    for (int pair = 0; pair < kPairs; ++pair) {
        AddPair("01", std::to_string(100 + pair), Date(2026, 1, 10));
        ASSERT_EQ(store->Conclude({"01", std::to_string(100 + pair), Date(2026, 1, 10), "ana"}, At(2026, 1, 10, 9, 0))
                      .Outcome,
                  TConclusionOutcome::Recorded);
    }
    TStore other({Db(), false});
    std::atomic<int> moved = 0;
    // Holds both threads until each has arrived, so that the two calls overlap as far as possible.
    // The number must match the arrivals: one more and the test would wait for ever.
    std::latch start(2);
    const auto bringCurrent = [&](TStore& s) {
        start.arrive_and_wait();
        // Each store adds what it says it moved. Were both to claim the same closing, the sum
        // would pass 20 even if the table looked right.
        moved += s.BringClosingsCurrent();
    };
    // std::thread copies its arguments, so the store has to go in through std::ref. The other call
    // runs on this thread, which makes the second arrival.
    std::thread second(bringCurrent, std::ref(other));
    bringCurrent(*store);
    second.join();
    EXPECT_EQ(moved, kPairs);
    // All 20 stand at the closing after 10 January; one left behind or moved further would be
    // missing from this count.
    EXPECT_EQ(Count("SELECT count(*) FROM state_registrations WHERE closing_date = '2026-02-10'"), kPairs);
}

// The same closing concluded from two stores at once, while a third imports
// notes for it: one record, which took every note it counted; the notes
// that came after it await the next closing; nothing imported is lost.
TEST_P(StoreTest, TwoStoresConcludingOneClosingDuringAnImportRecordItOnceAndLoseNoNote) {
    AddOperator("ana", true, true);
    AddPair("01", "123", Date(2026, 1, 10));
    std::vector<TReceivedNote> first;
    for (int n = 0; n < 100; ++n) first.push_back(Note("01", "123", n));
    Import(first);
    TStore other({Db(), false}), importer({Db(), false});
    // Three arrivals: the two conclusions, one of them on this thread, and the import.
    std::latch start(3);
    std::atomic<int> recorded = 0;
    const auto conclude = [&](TStore& s) {
        start.arrive_and_wait();
        const auto result = s.Conclude({"01", "123", Date(2026, 1, 10), "ana"}, At(2026, 1, 10, 9, 0));
        if (result.Outcome == TConclusionOutcome::Recorded) ++recorded;
    };
    std::thread second(conclude, std::ref(other));
    std::thread importing([&] {
        start.arrive_and_wait();
        for (int batch = 0; batch < 20; ++batch) {
            std::vector<TReceivedNote> notes;
            // Numbers 1000 to 1099 stay clear of the first hundred, 0 to 99, so 200 different
            // notes must be there at the end.
            for (int n = 0; n < 5; ++n) notes.push_back(Note("01", "123", 1000 + batch * 5 + n));
            EXPECT_TRUE(importer.ImportNotes(notes).Problems.empty());
        }
    });
    conclude(*store);
    second.join();
    importing.join();
    EXPECT_EQ(recorded, 1);
    EXPECT_EQ(Count("SELECT count(*) FROM conclusions"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM received_notes"), 200);
    // The number written in the record must be that of the notes marked as concluded. A note
    // slipping in between the counting and the marking would make them differ.
    EXPECT_EQ(Count("SELECT notes FROM conclusions"), Count("SELECT count(*) FROM received_notes WHERE conclusion IS "
                                                            "NOT NULL"));
    // The first hundred were imported before the threads began, so the conclusion has to take
    // them. How many of the later hundred it takes depends on timing, so there is no exact number
    // to expect.
    EXPECT_GE(Count("SELECT notes FROM conclusions"), 100);
}

// Texts sort byte by byte, as SQLite compares them, whatever the collation
// of the database (the test cluster's is pt_BR's, which would put "a1"
// before "B2").
TEST_P(StoreTest, DueClosingsComeByCompanyAndIeInByteOrder) {
    const char* ies[] = {"a1", "Á1", "B2", "_1", "b3"};
    int n = 0;
    for (const char* ie : ies) {
        AddPair("01", ie, Date(2026, 1, 10));
        Import({Note("01", ie, ++n)});
    }
    std::vector<std::string> order;
    for (const TDueClosing& closing : store->DueClosings(Date(2026, 1, 10))) order.push_back(closing.Ie);
    // By first byte: B is 42, _ is 5F, a is 61, b is 62, and Á begins with C3 in UTF-8, all in
    // hexadecimal. So capitals come before small letters and accented ones last.
    EXPECT_EQ(order, (std::vector<std::string>{"B2", "_1", "a1", "b3", "Á1"}));
}

// A note that passes the program's checks but not the database's (an issue
// date before year 1, which no file of ours can hold) is one problem among
// the others of its batch, and nothing of the batch is written.
TEST_P(StoreTest, ANoteTheDatabaseRefusesIsReportedWithTheBatchsOtherProblems) {
    AddPair("01", "123", Date(2026, 1, 10));
    std::vector<TReceivedNote> batch = {Note("01", "123", 1), Note("01", "123", 2), Note("01", "123", 3),
                                        Note("01", "123", 4)};
    // One day, in milliseconds, before the first issue date allowed. The database refuses this
    // note, while the situation set below is refused by the import's own check, so both kinds of
    // problem meet in one batch.
    batch[1].IssuedAt = TDateTime::FromUnixMilliseconds(kFirstIssueMs - 86'400'000);
    batch[3].Situation = '9';
    const auto outcome = store->ImportNotes(batch);
    ASSERT_EQ(outcome.Problems.size(), 2u);
    EXPECT_EQ(outcome.Problems[0].Index, 1u);
    EXPECT_NE(outcome.Problems[0].Message.find("issued_at"), std::string::npos) << outcome.Problems[0].Message;
    EXPECT_EQ(outcome.Problems[1].Index, 3u);
    EXPECT_EQ(outcome.Problems[1].Message, "situação '9' não é um de 0 a 6") << "the import's own words";
    // New counts the two good notes, at positions 0 and 2, although nothing is written; it is no
    // count of rows stored when there are problems.
    EXPECT_EQ(outcome.New, 2u);
    EXPECT_EQ(Count("SELECT count(*) FROM received_notes"), 0);
}

// Statements stepped at once on one connection each give all their rows, as
// SQLite's do; PostgreSQL's connection streams one statement's rows at a
// time, so the first takes the rest of its rows in when the second is sent.
TEST_P(StoreTest, StatementsSteppedAtOnceOnOneConnectionEachGiveAllTheirRows) {
    for (const char* code : {"01", "02", "03"}) store->AddCompany({code, "Empresa"});
    auto codes = Raw().Query("SELECT code FROM companies ORDER BY code");
    ASSERT_TRUE(codes.Step());
    EXPECT_EQ(codes.Text(0), "01");
    // Runs while codes still has two rows to give. It must count all three, and the loop below
    // must then go on with 02 as if nothing had come between.
    EXPECT_EQ(Count("SELECT count(*) FROM companies"), 3);
    std::vector<std::string> rest;
    while (codes.Step()) rest.emplace_back(codes.Text(0));
    EXPECT_EQ(rest, (std::vector<std::string>{"02", "03"}));
}

// The awaiting notes read from the last come in the reverse order, and a
// read's generation moves on with every write, refused ones aside.
TEST_P(StoreTest, AwaitingNotesReadFromEitherEndAtTheGenerationOfTheirRead) {
    AddPair("01", "100", At(2026, 1, 31, 0, 0));
    Import(VariedNotes("01", "100", 0, 300));
    // With no list for the keys, the first callback returns false and the read ends there, so the
    // second one never follows the null pointer.
    const auto read = [&](TListEnd from, std::vector<std::string>* keys) {
        std::int64_t seen = -1;
        store->ReadAwaitingNotes("01", "100", from,
                                 {[&](std::int64_t generation) {
                                      seen = generation;
                                      return keys != nullptr;
                                  },
                                  [&](const TAwaitingNote& n) {
                                      keys->emplace_back(n.AccessKey);
                                      return true;
                                  }});
        return seen;
    };
    std::vector<std::string> first, last;
    const std::int64_t generation = read(TListEnd::First, &first);
    // Nothing was written between the two reads, so they share one generation and may be compared
    // row by row once the second is reversed.
    EXPECT_EQ(read(TListEnd::Last, &last), generation);
    std::reverse(last.begin(), last.end());
    EXPECT_EQ(last, first);
    EXPECT_EQ(first.size(), 300u);

    EXPECT_THROW(store->AddCompany({"01", "Outra"}), EServerError);
    // A refused write must not move the generation; the accepted one below moves it by exactly
    // one.
    EXPECT_EQ(read(TListEnd::First, nullptr), generation);
    store->AddCompany({"02", "Outra"});
    EXPECT_EQ(read(TListEnd::First, nullptr), generation + 1);

    // Asked for late, the generation comes once, before its note; a list no
    // longer than that never asks.
    for (const std::size_t before : {std::size_t{1}, std::size_t{299}, std::size_t{300}}) {
        // Both callbacks write to one list, so it shows their order. With before at 1, one key
        // comes first and the generation takes position 1; at 299 it stands ahead of the last key.
        // Either way there are 301 entries, while at 300 the notes run out first and seen stays
        // -1.
        std::vector<std::string> order;
        std::int64_t seen = -1;
        store->ReadAwaitingNotes("01", "100", TListEnd::First,
                                 {[&](std::int64_t g) {
                                      seen = g;
                                      order.emplace_back("generation");
                                      return true;
                                  },
                                  [&](const TAwaitingNote& n) {
                                      order.emplace_back(n.AccessKey);
                                      return true;
                                  },
                                  before});
        if (before < 300) {
            ASSERT_EQ(order.size(), 301u) << before;
            EXPECT_EQ(order[before], "generation") << before;
            EXPECT_EQ(seen, generation + 1) << before;
        } else {
            EXPECT_EQ(order.size(), 300u);
            EXPECT_EQ(seen, -1);
        }
    }
}

// What an import stages goes through COPY's text form on PostgreSQL: texts
// with its escapes and values with every digit come back as they went.
TEST_P(StoreTest, ImportedTextsAndValuesComeBackExactly) {
    AddPair("01", "123", Date(2026, 1, 10));
    // "\N" is COPY's mark for null and must return as a text, while the absent value must return
    // as absent and not as zero. 9007199254740993 is 2^53 + 1, which a double cannot hold: it is
    // 9007199254740992 on both sides of the comparison.
    const struct {
        const char* Issuer;
        std::optional<double> Value;
    } cases[] = {
        {"Barra \\ invertida", 0.1},
        {"\\N", 1234567.89},
        {"\\t não é tab", 1e-300},
        {"Aspas \"duplas\" e 'simples'", std::nullopt},
        {"Ação São Paulo ção", 9007199254740993.0},
    };
    std::vector<TReceivedNote> batch;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto note = Note("01", "123", static_cast<int>(i));
        note.IssuerName = cases[i].Issuer;
        note.Value = cases[i].Value;
        batch.push_back(note);
    }
    Import(batch);
    // Keyed by issuer, which differs in every case, so the check does not depend on the order in
    // which the notes are read. The texts are copied, as the map outlives the read.
    std::map<std::string, std::optional<double>> stored;
    store->ForEachAwaitingNote("01", "123", [&](const TAwaitingNote& note) {
        stored.emplace(std::string(note.IssuerName), note.Value);
    });
    ASSERT_EQ(stored.size(), std::size(cases));
    for (const auto& c : cases) {
        // Has to stop the test: stored[...] on a missing issuer would insert an empty value, which
        // would then pass for the case whose value is absent.
        ASSERT_TRUE(stored.contains(c.Issuer)) << c.Issuer;
        EXPECT_EQ(stored[c.Issuer], c.Value) << c.Issuer;
    }
}
