// The commands that build a database, import into it and serve it.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "AdminCommands.h"
#include "store/DateText.h"

using namespace server;
using namespace servertest;

// Each step relies on the one before: the IE needs its company, and the notes name both. The
// counts at the end read the database file directly, so they check what was stored and not only
// what was printed.
TEST_F(AdminCommandsTest, BuildADatabaseStepByStep) {
    Init();
    EXPECT_EQ(Run({"add-company", "--db", Db(), "--code", "01", "--name", "Empresa Um Ltda"}).Exit, 0);
    // The closing date is given outright, so the printed date does not depend on the day the test
    // runs.
    const TCommandResult ie = Run({"add-ie", "--db", Db(), "--company", "01", "--ie", "123456789", "--closing-day",
                                   "10", "--closing-date", "2026-01-10"});
    EXPECT_EQ(ie.Exit, 0) << ie.Err;
    EXPECT_NE(ie.Out.find("fechamento em 2026-01-10"), std::string::npos) << ie.Out;
    // The password goes in through standard input, ended by the newline. Both output streams are
    // searched for it below.
    const TCommandResult op =
        Run({"add-operator", "--db", Db(), "--login", "ana", "--may-open", "--may-conclude"}, "a secret of ana\n");
    EXPECT_EQ(op.Exit, 0) << op.Err;
    EXPECT_EQ((op.Out + op.Err).find("a secret of ana"), std::string::npos) << "the password was echoed";
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the import reads it. The first note has a decimal comma and a time of day; the second
    // has no time and leaves its value empty, which is the one NULL counted below.
    std::ofstream(dir.Path() / "notes.csv")
        << "CDEMPRESA;CDINSCESTA;NRACESSONFE;NMRAZSOCEMIT;DTEMISSAO;VRNOTAFISC;IDSTATUSMANIF;IDSITUACAO\n"
        << "01;123456789;" << Key(1) << ";Emitente Um;2026-01-05 10:00;10,50;0;0\n"
        << "01;123456789;" << Key(2) << ";Emitente Dois;2026-01-06;;1;2\n";
    const TCommandResult import = Run({"import-notes", "--db", Db(), "--csv", (dir.Path() / "notes.csv").string()});
    EXPECT_EQ(import.Exit, 0) << import.Err;
    EXPECT_NE(import.Out.find("2 novas"), std::string::npos) << import.Out;
    // All conditions must hold in a single row to give 1. The 1000 iterations were set by Init, so
    // this also shows that a new operator takes over the database's setting.
    EXPECT_EQ(Count("SELECT count(*) FROM operators WHERE login = 'ana' AND may_open_screen AND may_conclude "
                    "AND password_iterations = 1000"),
              1);
    EXPECT_EQ(Count("SELECT count(*) FROM received_notes WHERE value IS NULL"), 1);
}

// All cases share one database and each must fail with its own message, found as a part of the
// error output. The counts at the end show that no failed command left a note or an operator
// behind.
TEST_F(AdminCommandsTest, FailuresExitNonZeroAndSayWhatFailed) {
    Init();
    std::ofstream(dir.Path() / "bad.csv")
        << "CDEMPRESA;CDINSCESTA;NRACESSONFE;NMRAZSOCEMIT;DTEMISSAO;VRNOTAFISC;IDSTATUSMANIF;IDSITUACAO\n"
        << "01;1;" << Key(1).substr(0, 43) << ";Emitente;2026-01-05;1;0;0\n";
    const std::string bad = (dir.Path() / "bad.csv").string();
    // Several add-ie cases name the unregistered company 07 but expect the complaint about the
    // date or time zone, so those arguments have to be checked before the company is looked up.
    // Control characters must come back escaped, a newline as \x0A and an escape as \x1B, so that
    // they do not act on the terminal.
    const struct {
        std::vector<std::string> args;
        std::string input, error;
    } cases[] = {
        {{"add-company", "--db", Db(), "--code", "1a", "--name", "X"},
         "",
         "O código da empresa '1a' deve ter dois dígitos"},
        {{"add-company", "--db", Db() + ".missing", "--code", "01", "--name", "X"}, "", "não existe"},
        {{"add-ie", "--db", Db(), "--company", "07", "--ie", "1", "--closing-day", "10"},
         "",
         "a empresa '07' não está cadastrada"},
        {{"add-ie", "--db", Db(), "--company", "07", "--ie", "1", "--closing-day", "10", "--closing-date",
          "2026-02-30"},
         "",
         "'2026-02-30' não é uma data"},
        {{"add-ie", "--db", Db(), "--company", "07", "--ie", "1", "--closing-day", "10", "--closing-date",
          "2026-01-31\n"},
         "",
         "'2026-01-31\\x0A' não é uma data"},
        {{"add-ie", "--db", Db(), "--company", "07", "--ie", "1", "--closing-day", "10", "--time-zone", "Mars/Base"},
         "",
         "fuso horário desconhecido 'Mars/Base'"},
        {{"add-ie", "--db", Db(), "--company", "07", "--ie", "1", "--closing-day", "10", "--time-zone", "Mars\nBase"},
         "",
         "fuso horário desconhecido 'Mars\\x0ABase'"},
        {{"import-notes", "--db", Db(), "--csv", bad, "--encoding", "latin\x1B[2J"},
         "",
         "codificação 'latin\\x1B[2J' desconhecida"},
        {{"frobnicate\n"}, "", "comando desconhecido 'frobnicate\\x0A'"},
        {{"add-operator", "--db", Db(), "--login", "bia"}, "", "nenhuma senha informada"},
        {{"add-operator", "--db", Db(), "--login", "bia"}, "\n", "a senha não pode ser vazia"},
        {{"import-notes", "--db", Db(), "--csv", bad}, "", bad + ":2: chave de acesso"},
        {{"import-notes", "--db", Db(), "--csv", bad + ".none"}, "", "O arquivo \"" + bad + ".none\" não existe"},
        {{"import-notes", "--db", Db(), "--csv", dir.Path().string()}, "", "é uma pasta, não um arquivo"},
        {{"add-company", "--db", Db(), "--code", "01"}, "", "--name é obrigatório"},
        {{"serve", "--db", Db(), "--plain-tcp", "--listen", "not an address"}, "", "not an address"},
        {{"serve", "--db", Db()}, "", "serve precisa de --certificate e --private-key para TLS, ou de --plain-tcp"},
        {{"frobnicate"}, "", "frobnicate"},
    };
    for (const auto& c : cases) {
        const TCommandResult r = Run(c.args, c.input);
        EXPECT_NE(r.Exit, 0) << c.args[0];
        EXPECT_NE(r.Err.find(c.error), std::string::npos) << c.args[0] << ": " << r.Err;
    }
    EXPECT_EQ(Count("SELECT count(*) FROM received_notes"), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM operators"), 0);
}

TEST_F(AdminCommandsTest, SeedDemoClosesTodayInTheServersZone) {
    Init();
    const TCommandResult seed = Run({"seed-demo", "--db", Db(), "--time-zone", "UTC"}, "demo password\n");
    ASSERT_EQ(seed.Exit, 0) << seed.Err;
    // Cutting the time since the epoch to whole days and multiplying by the 86,400,000
    // milliseconds of a day gives midnight UTC. One and a half days after the epoch becomes 1,
    // which is 1970-01-02. The command is given UTC as well, so both sides mean the same day.
    const auto utcDays =
        std::chrono::duration_cast<std::chrono::days>(std::chrono::system_clock::now().time_since_epoch());
    const std::string today = FormatDate(TDateTime::FromUnixMilliseconds(utcDays.count() * 86'400'000));
    EXPECT_NE(seed.Out.find("fechamento em " + today), std::string::npos) << seed.Out << " / " << today;
    EXPECT_EQ(Count("SELECT count(*) FROM companies"), 3);
    EXPECT_EQ(Count("SELECT count(*) FROM state_registrations WHERE closing_date = '" + today + "'"), 6);
    // Company and IE are joined to count distinct pairs. Six pairs with notes against six
    // registrations leave no IE empty.
    EXPECT_EQ(Count("SELECT count(DISTINCT company || ie) FROM received_notes"), 6) << "an IE without notes";
    EXPECT_GT(Count("SELECT count(*) FROM received_notes WHERE value IS NULL"), 0);
    // GLOB is case sensitive in SQLite, so this finds keys that hold at least one upper-case
    // letter.
    EXPECT_GT(Count("SELECT count(*) FROM received_notes WHERE access_key GLOB '*[A-Z]*'"), 0);
    // Six statuses and seven situations match the codes MANI_0 to MANI_5 and SITU_0 to SITU_6 in
    // the screen's message table, so the demo data shows each of them.
    EXPECT_EQ(Count("SELECT count(DISTINCT manifestation_status) FROM received_notes"), 6);
    EXPECT_EQ(Count("SELECT count(DISTINCT situation) FROM received_notes"), 7);
    EXPECT_EQ(Count("SELECT count(*) FROM operators WHERE login = 'demo' AND may_open_screen AND may_conclude"), 1);
    // A second run must be turned away because the database already has companies.
    const TCommandResult again = Run({"seed-demo", "--db", Db(), "--time-zone", "UTC"}, "demo password\n");
    EXPECT_NE(again.Exit, 0);
    EXPECT_NE(again.Err.find("já tem empresas"), std::string::npos) << again.Err;
}

TEST_F(AdminCommandsTest, ServeAnnouncesItsPortAndStopsCleanlyOnSigterm) {
    Init();
    // Port 0 lets the system pick a free port, so the test has to read the number from the
    // announcement.
    TChildProcess serve(PM_SERVER_BIN, ServerArguments({"serve", "--db", Db(), "--plain-tcp", "--port", "0"}));
    const auto line = serve.WaitForLine("listening on", std::chrono::seconds(10));
    ASSERT_TRUE(line) << "no announcement: " << serve.Err();
    // Searching backwards from position 0 can only match at the very start, so this requires the
    // announcement to be the first thing printed.
    EXPECT_EQ(serve.Out().rfind("listening on 127.0.0.1:", 0), 0u) << "the first line: " << serve.Out();
    EXPECT_GT(std::stoi(line->substr(line->rfind(':') + 1)), 0) << *line;
    const auto code = serve.Terminate(std::chrono::seconds(5));
    // An empty result means the process was still running after five seconds, so it is checked
    // before the exit code is read.
    ASSERT_TRUE(code) << "serve did not stop on SIGTERM";
    EXPECT_EQ(*code, 0) << serve.Err();
}
