// The store's files are their owner's alone: init and serve refuse a
// database open to other users unless told to take it, and the store keeps
// the companions SQLite writes beside it as private as the database.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string_view>
#include <vector>

#include "ServerArguments.h"
#include "ServerFixture.h"
#include "TChildProcess.h"
#include "store/TStore.h"

using namespace server;
namespace fs = std::filesystem;

namespace {

constexpr auto OwnerOnly = fs::perms::owner_read | fs::perms::owner_write;

fs::perms PermissionsOf(const fs::path& file) { return fs::status(file).permissions() & fs::perms::all; }

class StoreFilesTest : public ::testing::Test {
protected:
    struct TResult {
        int Exit = -1;
        std::string Err;
    };

    TResult Run(std::vector<std::string> args) {
        TChildProcess command(PM_SERVER_BIN, ServerArguments(args));
        const auto code = command.Wait(std::chrono::seconds(30));
        EXPECT_TRUE(code) << args.at(0) << " did not finish";
        return {code.value_or(-1), command.Err()};
    }

    fs::path Db() const { return dir.Path() / "store.db"; }

    TTempDir dir;
};

}  // namespace

TEST_F(StoreFilesTest, InitMakesTheDatabaseTheOwnersAlone) {
    ::umask(022);  // the usual mask, which leaves new files readable by all
    ASSERT_EQ(Run({"init", "--db", Db().string(), "--password-iterations", "1000"}).Exit, 0);
    EXPECT_EQ(PermissionsOf(Db()), OwnerOnly);
}

TEST_F(StoreFilesTest, InitAndServeRefuseADatabaseOpenToOthersUnlessAllowed) {
    ASSERT_EQ(Run({"init", "--db", Db().string(), "--password-iterations", "1000"}).Exit, 0);
    fs::permissions(Db(), OwnerOnly | fs::perms::group_read);
    for (const char* command : {"init", "serve"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args{command, "--db", Db().string()};
        if (std::string_view(command) == "serve") args.push_back("--plain-tcp");
        const TResult refused = Run(args);
        EXPECT_EQ(refused.Exit, 2) << "the setup's mistake, which running again cannot mend";
        EXPECT_NE(refused.Err.find("o banco de dados " + Db().string() + " está aberto a outros usuários (modo 0640)"),
                  std::string::npos)
            << refused.Err;
        EXPECT_NE(refused.Err.find("--allow-readable-store"), std::string::npos) << refused.Err;
    }
    EXPECT_EQ(Run({"init", "--db", Db().string(), "--allow-readable-store"}).Exit, 0);
    EXPECT_EQ(PermissionsOf(Db()), OwnerOnly | fs::perms::group_read) << "an allowed mode is left as it is";
}

TEST_F(StoreFilesTest, ACompanionLeftOpenToOthersBesideAPrivateDatabaseIsMadePrivate) {
    { TStore made({Db(), true}); }
    const fs::path wal = Db().string() + "-wal";
    std::ofstream(wal).close();  // an empty log, as an older server could leave it
    fs::permissions(wal, OwnerOnly | fs::perms::group_read | fs::perms::others_read);
    TStore reopened({Db(), false});
    EXPECT_EQ(PermissionsOf(wal), OwnerOnly);
}
