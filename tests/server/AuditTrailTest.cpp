// The audit trail kept in the store: appended in order, read by day, never
// changed; filled by the admin commands and by whatever logs an audit line
// while a keeper is set, and listed by the audit command.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "AdminCommands.h"
#include "ServerFixture.h"
#include "XlsxCells.h"
#include "log/AuditLog.h"
#include "store/EStoreError.h"

using namespace server;
using namespace servertest;

class AuditTrailTest : public StoreTest {};

INSTANTIATE_TEST_SUITE_P(Engines, AuditTrailTest, kEngines, EngineName);

TEST_P(AuditTrailTest, LinesComeBackInTheOrderKeptByDayAndCannotBeChangedNorRemoved) {
    const std::vector<TAuditRecord> records = {
        {At(2027, 1, 3, 23, 59, 59), "pendencias", "sudo de \"maria\"",
         "usuário \"pendencias\": empresa \"01\" incluída"},
        {At(2027, 1, 4, 0, 0, 0), "ana", "", "o operador \"ana\" concluiu o fechamento"},
        {At(2027, 1, 2, 8, 0, 0), "", "", "rpc login tag 3f blocked for 60 s after 10 failed logins"},
        {At(2027, 1, 5, 12, 0, 0), "joão", "", "operador \"joão\" removido; ação ✓"},
    };
    for (const TAuditRecord& r : records) store->RecordAudit(r);
    EXPECT_EQ(store->AuditTrail({}), records) << "in the order kept, whatever the moments";
    EXPECT_EQ(store->AuditTrail({At(2027, 1, 4, 0, 0), At(2027, 1, 4, 0, 0)}), (std::vector<TAuditRecord>{records[1]}));
    EXPECT_EQ(store->AuditTrail({At(2027, 1, 3, 0, 0), {}}),
              (std::vector<TAuditRecord>{records[0], records[1], records[3]}));
    EXPECT_EQ(store->AuditTrail({{}, At(2027, 1, 2, 0, 0)}), (std::vector<TAuditRecord>{records[2]}));

    std::vector<std::string> refusals = {"UPDATE audit_trail SET what = 'nada'", "DELETE FROM audit_trail"};
    if (OnPostgres()) refusals.push_back("TRUNCATE audit_trail");
    for (const std::string& sql : refusals) {
        try {
            Raw().Execute(sql);
            ADD_FAILURE() << sql << " was let through";
        } catch (const EStoreError& e) {
            EXPECT_NE(std::string(e.what()).find("the audit trail is append-only"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(store->AuditTrail({}), records);
}

TEST_P(AuditTrailTest, AKeeperKeepsWhatIsLoggedAndALineItCannotKeepStaysInTheLog) {
    {
        const TAuditKeeping keeping([this](const TAuditEntry& e) {
            store->RecordAudit({At(2027, 1, 4, 10, 0), e.Actor, e.Behind, e.What});
        });
        LogAudit({"ana", "", "o operador \"ana\" concluiu"});
        LogAudit({"", "", "rpc login tag 3f blocked"}, ELogLevel::Warning);
    }
    LogAudit({"bia", "", "depois do guardião"});
    EXPECT_EQ(store->AuditTrail({}), (std::vector<TAuditRecord>{
                                         {At(2027, 1, 4, 10, 0), "ana", "", "o operador \"ana\" concluiu"},
                                         {At(2027, 1, 4, 10, 0), "", "", "rpc login tag 3f blocked"},
                                     }));
    const TAuditKeeping failing([](const TAuditEntry&) -> void { throw EStoreError("database is locked"); });
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(LogAudit({"ana", "", "o operador \"ana\" manifestou"}));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("notice auditoria: o operador \"ana\" manifestou"), std::string::npos) << log;
    EXPECT_NE(log.find("error auditoria: a linha o operador \"ana\" manifestou não foi gravada no banco: database is "
                       "locked"),
              std::string::npos)
        << log;
}

class AuditCommandTest : public AdminCommandsTest {};

TEST_F(AuditCommandTest, AChangeIsListedWithItsUserAndAClaimedSudoUserIsMarkedUnconfirmed) {
    Init();
    // A SUDO_USER of no user: whoever runs the tests, it cannot hold up.
    TChildProcess command(PM_SERVER_BIN,
                          ServerArguments({"add-company", "--db", Db(), "--code", "01", "--name", "Empresa Um"}), "",
                          {{"SUDO_USER", "ninguem-aqui"}, {"SUDO_UID", "4000"}});
    ASSERT_EQ(command.Wait(std::chrono::seconds(60)), 0) << command.Err();
    Ok({"change-company", "--code", "01", "--name", "Empresa Uno"});

    // init's line first: it set the password iterations.
    const auto rows = Table(Ok({"audit"}).Out);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Momento (UTC)", "Usuário", "Por trás", "O quê"}));
    EXPECT_NE(rows[2].back().find("empresa \"01\" incluída, nome \"Empresa Um\""), std::string::npos) << rows[2].back();
    EXPECT_NE(rows[2].back().find("SUDO_USER \"ninguem-aqui\" não confirmado"), std::string::npos) << rows[2].back();
    EXPECT_NE(rows[3].back().find("empresa \"01\" alterada; nome \"Empresa Um\" -> \"Empresa Uno\""), std::string::npos)
        << rows[3].back();

    const std::string csv = Ok({"audit", "--csv"}).Out;
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBF\"Momento (UTC)\";\"Usuário\";\"Por trás\";\"O quê\"\r\n", 0), 0u) << csv;
    EXPECT_NE(csv.find("\"\"Empresa Uno\"\""), std::string::npos) << csv;
    // The workbook keeps the moments as date cells and the rest as texts.
    const std::string path = (std::filesystem::path(Db()).parent_path() / "auditoria.xlsx").string();
    Ok({"audit", "--xlsx", path});
    std::ifstream in(path, std::ios::binary);
    const auto cells = XlsxCells(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    EXPECT_EQ(cells.at("D1").Text, "O quê");
    EXPECT_FALSE(cells.at("A4").IsText);
    EXPECT_TRUE(IsDateFormat(cells.at("A4").Format)) << cells.at("A4").Format;
    EXPECT_TRUE(cells.at("D4").IsText);
    EXPECT_NE(cells.at("D4").Text.find("empresa \"01\" alterada"), std::string::npos) << cells.at("D4").Text;
    EXPECT_EQ(Ok({"audit", "--to", "2000-01-01"}).Out, "nenhuma linha de auditoria no período\n");
    EXPECT_NE(Refused({"audit", "--from", "01/01/2027"}).find("01/01/2027"), std::string::npos);
}

// The real sudo, run by root as another user: the line names that user and
// who asked sudo; a SUDO_USER of no user, set through sudo, stays a claim.
TEST_F(AuditCommandTest, UnderSudoTheLineNamesTheUserAndWhoAskedForIt) {
    const passwd* nobody = getpwnam("nobody");
    if (geteuid() != 0 || !std::filesystem::exists("/usr/bin/sudo") || !nobody)
        GTEST_SKIP() << "needs root, /usr/bin/sudo and the user nobody, to run a command as another user";
    Init();
    Ok({"add-company", "--code", "01", "--name", "Empresa Um"});
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
    ASSERT_EQ(chown(Db().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    const auto asNobody = [this](std::vector<std::string> before, const std::string& name) {
        std::vector<std::string> args = {"-n", "-u", "nobody"};
        args.insert(args.end(), before.begin(), before.end());
        args.push_back(PM_SERVER_BIN);
        for (const std::string& a : ServerArguments({"change-company", "--db", Db(), "--code", "01", "--name", name}))
            args.push_back(a);
        TChildProcess command("/usr/bin/sudo", args);
        EXPECT_EQ(command.Wait(std::chrono::seconds(60)), 0) << command.Err();
    };
    asNobody({}, "Empresa Uno");
    asNobody({"/usr/bin/env", "SUDO_USER=ninguem-aqui"}, "Empresa Una");

    const auto rows = Table(Ok({"audit"}).Out);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[3][1], "nobody");
    EXPECT_EQ(rows[3][2].rfind("sudo de \"root\"", 0), 0u) << rows[3][2];
    EXPECT_NE(rows[3][3].find("usuário \"nobody\" (sudo de \"root\""), std::string::npos) << rows[3][3];
    EXPECT_EQ(rows[4][1], "nobody");
    EXPECT_NE(rows[4][2].find("SUDO_USER \"ninguem-aqui\" não confirmado"), std::string::npos) << rows[4][2];
}
