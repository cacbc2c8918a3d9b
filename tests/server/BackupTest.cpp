// The store's backup: a consistent copy of a store written meanwhile, its
// mode, and what it refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include <fstream>

#include "TTempDir.h"
#include "store/EStoreError.h"
#include "store/StoreBackup.h"
#include "store/TSqliteConnection.h"
#include "store/TStore.h"

using namespace server;

namespace {

// Returns the text of the E that call throws, or an empty string when it throws nothing, so that a
// search for a message in the result fails. An exception of another type passes through and fails
// the test.
template <class E>
std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const E& e) {
        return e.what();
    }
    return {};
}

TBackupOptions Copy(const std::filesystem::path& source, const std::filesystem::path& target, bool overwrite = false) {
    TBackupOptions options;
    options.Source = source;
    options.Target = target;
    options.Overwrite = overwrite;
    return options;
}

class BackupTest : public ::testing::Test {
protected:
    // The 2000 rows of 1000 random bytes need at least 489 pages at SQLite's default of 4096
    // bytes, so a copy of 16 pages a step takes 31 steps or more. Their amount is 0, which tells
    // them from the rows a test adds.
    void SetUp() override {
        TStore store({Source(), true});
        TSqliteConnection db(Source(), TSqliteConnection::TMode::OpenExisting, 5000);
        // Some pages to copy, and pairs of rows that only ever come together.
        db.Execute(
            "CREATE TABLE probe (pair INTEGER, amount INTEGER, pad BLOB);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
            "INSERT INTO probe SELECT i, 0, randomblob(1000) FROM n;");
    }

    std::filesystem::path Source() const { return dir.Path() / "pendencias.db"; }
    std::filesystem::path Target() const { return dir.Path() / "copia.db"; }

    static std::int64_t Count(const std::filesystem::path& file, const std::string& sql) {
        TSqliteConnection db(file, TSqliteConnection::TMode::OpenExisting, 5000);
        auto query = db.Query(sql);
        query.Step();
        return query.Integer(0);
    }

    TTempDir dir{"pm-backup-"};
};

// A writer thread commits pairs of rows with amounts 5 and -5 while the store is copied in small
// steps. Whole pairs add up to 0, so any other sum in the copy means that one half of a
// transaction got in without the other.
TEST_F(BackupTest, CopiesOneMomentOfAStoreWrittenMeanwhile) {
    std::atomic<bool> copying = true;
    std::atomic<int> committed = 0;
    std::thread writer([&] {
        TSqliteConnection db(Source(), TSqliteConnection::TMode::OpenExisting, 5000);
        for (int pair = 1; copying; ++pair) {
            db.Execute("BEGIN IMMEDIATE");
            db.Run("INSERT INTO probe VALUES (?1, 5, randomblob(500))", pair);
            db.Run("INSERT INTO probe VALUES (?1, -5, randomblob(500))", pair);
            db.Execute("COMMIT");
            ++committed;
        }
    });
    std::vector<TBackupProgress> steps;
    int committedByFirstStep = 0;  // the copy's moment is before its first step
    TBackupOptions options = Copy(Source(), Target());
    options.PagesPerStep = 16;
    // The wait makes the overlap certain instead of a matter of timing: the copy goes on only once
    // committed has grown. A backup that kept the writer locked out between steps would hang here.
    options.Progress = [&](const TBackupProgress& progress) {
        if (steps.empty()) committedByFirstStep = committed;
        steps.push_back(progress);
        // Each step lets the writer commit before the next one.
        const int seen = committed;
        while (committed == seen) std::this_thread::yield();
    };
    const TBackupProgress copied = BackupStore(options);
    // The writer is stopped and joined before the first ASSERT, because a failed ASSERT returns
    // from the test, and destroying a joinable thread ends the process.
    copying = false;
    writer.join();

    ASSERT_GT(steps.size(), 20u) << "the copy was not made in steps";
    for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_GE(steps[i].CopiedBytes, steps[i - 1].CopiedBytes);
    EXPECT_EQ(steps.back().CopiedBytes, steps.back().TotalBytes);
    EXPECT_EQ(copied.TotalBytes, static_cast<std::uint64_t>(std::filesystem::file_size(Target())));
    EXPECT_EQ(Count(Target(), "SELECT count(*) FROM probe WHERE amount = 0"), 2000);
    EXPECT_EQ(Count(Target(), "SELECT coalesce(sum(amount), 0) FROM probe"), 0) << "half a transaction copied";
    // Each commit adds two rows: with 3 commits counted at the first step, the copy may hold at
    // most 6.
    EXPECT_LE(Count(Target(), "SELECT count(*) FROM probe WHERE amount <> 0"), 2 * committedByFirstStep)
        << "writes after the start copied";
    // More than 20 steps were made and each waited for a further commit, so at least 21 came on
    // top.
    EXPECT_GT(committed, committedByFirstStep + 20) << "the writer did not write during the copy";
    EXPECT_EQ(Count(Target(), "PRAGMA user_version"), TStore({Source()}).SchemaVersion());
}

TEST_F(BackupTest, TheCopyIsTheOwnersAloneWhateverTheUmask) {
    // A umask of 0 takes no permission bit away, so the 0600 can only come from the backup itself.
    // The umask belongs to the whole process and is put back before the checks.
    const mode_t previous = umask(0);
    BackupStore(Copy(Source(), Target()));
    umask(previous);
    struct stat status {};
    ASSERT_EQ(stat(Target().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(BackupTest, RefusesToReplaceAFileUnlessToldAndNeverTheSource) {
    std::ofstream(Target()) << "an older copy";
    EXPECT_NE(ErrorOf<EStoreError>([&] {
                  BackupStore(Copy(Source(), Target()));
              }).find("já existe (--overwrite o substitui)"),
              std::string::npos);
    // The refused backup must leave the 13 bytes of 'an older copy' in place.
    EXPECT_EQ(std::filesystem::file_size(Target()), 13u) << "the file was touched";
    BackupStore(Copy(Source(), Target(), true));
    EXPECT_EQ(Count(Target(), "SELECT count(*) FROM probe"), 2000);
    // Overwrite is set here, so the refusal comes from source and target being the same file.
    EXPECT_NE(ErrorOf<EStoreError>([&] {
                  BackupStore(Copy(Source(), Source(), true));
              }).find("é o próprio banco de dados de origem"),
              std::string::npos);
    {
        TStore inUse({Target()});  // a store that a backup is restored over, still served
        EXPECT_NE(ErrorOf<EStoreError>([&] { BackupStore(Copy(Source(), Target(), true)); }).find("está em uso"),
                  std::string::npos);
    }
    // The store opened on the target is gone again, so this refusal is about the missing source
    // alone.
    EXPECT_NE(ErrorOf<EStoreError>([&] {
                  BackupStore(Copy(dir.Path() / "nenhum.db", Target(), true));
              }).find("não existe"),
              std::string::npos);
}

TEST_F(BackupTest, AFailedCopyLeavesNothingBehind) {
    TBackupOptions options = Copy(Source(), Target());
    options.PagesPerStep = 16;
    // Throws from inside the copy once more than half is done, for example at 60 of 100 bytes. The
    // text must come out of BackupStore unchanged.
    options.Progress = [](const TBackupProgress& progress) {
        if (progress.CopiedBytes * 2 > progress.TotalBytes) throw EStoreError("disco cheio");
    };
    EXPECT_EQ(ErrorOf<EStoreError>([&] { BackupStore(options); }), "disco cheio");
    // Only names that begin with pendencias.db may remain. That allows the -wal and -shm files
    // SQLite may keep beside the source, but neither the target nor a temporary file under another
    // name.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().filename().string().rfind("pendencias.db", 0), 0u) << "left behind";
    // Overwrite is not set, so this would also be refused if a target had been left.
    BackupStore(Copy(Source(), Target()));  // the source is free again
}

}  // namespace
