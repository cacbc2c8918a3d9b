// What pendencias-server's command line promises as a whole, through the
// real binary: its exit codes, its config file, its log's two forms, and the
// backup of a store being served.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "AdminCommands.h"
#include "ServerArguments.h"
#include "StartServing.h"
#include "TChildProcess.h"
#include "store/TSqliteConnection.h"

using namespace std::chrono_literals;

namespace {

// The admin commands' fixture (the binary on a database of its own), with a
// file of the test's making and a text read back from the database.
class ServerCommandLineTest : public servertest::AdminCommandsTest {
protected:
    // Writes into the fixture's directory and replaces a file of the same name. The stream is a
    // temporary that closes at the end of its statement, so the whole text is on disk before the
    // path goes to a child process.
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = (dir.Path() / name).string();
        std::ofstream(path) << text;
        return path;
    }
    // Gives the first column of the first row, on a connection opened for this call alone and
    // closed on return, so it sees what the commands before it committed. A query without rows
    // gives the empty string, just as an empty value does.
    std::string Text(const std::string& sql) {
        server::TSqliteConnection db(Db(), server::TSqliteConnection::TMode::OpenExisting, 1000);
        auto query = db.Query(sql);
        return query.Step() ? std::string(query.Text(0)) : "";
    }
};

// Opens a TCP connection to the server and closes it: the server logs it.
void Knock(std::uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The kernel completes a connection to a listening socket before the server accepts it, so
    // success here does not mean that the server has logged anything yet. Callers that need the
    // log line wait for it with WaitForLog.
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
}

// Lines in the journal's form: "<N>..." and no time stamp.
bool EveryLineHasAPriority(const std::string& log) {
    std::istringstream lines(log);
    // An empty line fails the check but an empty log passes it, so a caller must first know that
    // something was logged. "Z " is the end of the UTC stamp and is refused anywhere in a line,
    // even inside a message.
    for (std::string line; std::getline(lines, line);)
        if (line.empty() || line[0] != '<' || line.find("Z ") != std::string::npos) return false;
    return true;
}

// Waits up to 5 s for text on the process's standard error.
bool WaitForLog(TChildProcess& process, const std::string& text) {
    // A hundred rounds of 50 ms make the 5 s. The line asked for is one that the server does not
    // write, so each round spends its time reading output; text that is already there ends the
    // loop before the first wait.
    for (int i = 0; i < 100 && process.Err().find(text) == std::string::npos; ++i)
        process.WaitForLine("-- pumps the output meanwhile --", 50ms);
    return process.Err().find(text) != std::string::npos;
}

}  // namespace

// Runs one command per row and tells apart 0 for success, 1 for a failure met while working, such
// as a database that does not exist, and 2 for a command line or setup that has to be corrected
// first.
TEST_F(ServerCommandLineTest, ExitCodesAreTheDocumentedOnes) {
    Init();
    const struct {
        std::vector<std::string> Args;
        int Exit;
        std::string Shown;
    } cases[] = {
        {{"--version"}, 0, "pendencias-server " PM_VERSION},
        {{"serve", "--version"}, 0, "pendencias-server " PM_VERSION},
        {{"--help"}, 0, "Códigos de saída: 0"},
        {{"frobnicate"}, 2, "comando desconhecido 'frobnicate'"},
        {{"add-company", "--db", Db(), "--code", "01"}, 2, "--name é obrigatório"},
        {{"serve", "--db", Db(), "--packet-builders", "65"}, 2, "--packet-builders"},
        {{"serve", "--db", Db(), "--threads", "1025"}, 2, "--threads"},
        {{"serve", "--db", Db(), "--no-such-option"}, 2, "--no-such-option"},
        {{"init", "--db", Db(), "--log-level", "verbose"}, 2, "--log-level"},
        {{"add-company", "--db", Db() + ".none", "--code", "01", "--name", "X"}, 1, "não existe"},
        // The setup's mistakes, which a restart cannot mend.
        {{"serve", "--db", Db()}, 2, "serve precisa de --certificate e --private-key"},
        {{"serve", "--db", Db(), "--plain-tcp", "--time-zone", "Marte/Olimpo"}, 2, "fuso horário desconhecido"},
        {{"serve", "--db", Db(), "--plain-tcp", "--listen", "localhost"}, 2, "não é um endereço IP"},
        {{"serve", "--db", Db(), "--plain-tcp", "--trusted-proxy", "balancer.local"},
         2,
         "O proxy confiável balancer.local não é um endereço IP nem uma rede"},
        {{"serve", "--db", Db(), "--certificate", Db() + ".pem", "--private-key", Db() + ".key"}, 2, Db() + ".pem"},
        {{"serve", "--db", Db(), "--plain-tcp", "--certificate", "a.pem", "--private-key", "a.key"}, 2, "--plain-tcp"},
        {{"serve", "--db", Db(), "--plain-tcp", "--login-block-minutes", "20", "--login-forget-minutes", "10"},
         2,
         "--login-forget-minutes 10"},
        {{"change-ie", "--db", Db(), "--company", "01", "--ie", "1"}, 2, "nada a alterar"},
        {{"conclusions", "--db", Db(), "--from", "31/01/2026"}, 2, "não é uma data como 2026-01-31"},
    };
    for (const auto& c : cases) {
        // Both streams are searched together, so a row need not say whether its text goes to
        // standard output or standard error. The checks are EXPECTs: one wrong row does not hide
        // the rows after it.
        const servertest::TCommandResult r = Run(c.Args);
        EXPECT_EQ(r.Exit, c.Exit) << c.Args[0] << " " << c.Args.back() << ": " << r.Err;
        EXPECT_NE((r.Out + r.Err).find(c.Shown), std::string::npos) << c.Args[0] << ": " << r.Out << r.Err;
    }
}

TEST_F(ServerCommandLineTest, TheConfigFileSetsEveryOptionAndTheCommandLineWins) {
    // The db key before the sections serves init and add-company, which are run below without
    // --db. The one inside [add-ie] points to a database that does not exist, so that command
    // shows which of the two keys it took.
    const std::string config = Write("server.ini",
                                     "# before the sections: every command that has the option\n"
                                     "db = " +
                                         Db() +
                                         "\n"
                                         "[init]\n"
                                         "password-iterations = 1000\n"
                                         "[add-company]\n"
                                         "name = \"Empresa do Arquivo\"\n"
                                         "[add-ie]\n"
                                         "db = " +
                                         Db() + ".elsewhere\n");
    ASSERT_EQ(Run({"init", "--config", config}).Exit, 0);
    // The value can only have come from the [init] section, as the command line gives nothing but
    // the file's path.
    EXPECT_EQ(Text("SELECT value FROM settings WHERE name = 'password_iterations'"), "1000");
    ASSERT_EQ(Run({"add-company", "--config", config, "--code", "01"}).Exit, 0);
    // The same file names the company in [add-company], yet --name is given here too: the second
    // company must get the name from the command line.
    ASSERT_EQ(Run({"add-company", "--config", config, "--code", "02", "--name", "Empresa da Linha"}).Exit, 0);
    // Text reads a single value, so both names are joined into one to be compared at once.
    EXPECT_EQ(Text("SELECT group_concat(name, '|') FROM companies ORDER BY code"),
              "Empresa do Arquivo|Empresa da Linha");
    const servertest::TCommandResult ie =
        Run({"add-ie", "--config", config, "--company", "01", "--ie", "1", "--closing-day", "5"});
    // The failure is the proof: the path in the message is the section's, so a key in a command's
    // own section wins over the same key before the sections.
    EXPECT_NE(ie.Err.find(".elsewhere não existe"), std::string::npos) << "the section lost: " << ie.Err;
}

// A comment starts outside quotes; and --plain-tcp on the command line
// wins over the certificate the file names.
TEST_F(ServerCommandLineTest, QuotedValuesKeepTheirCommentMarksAndPlainTcpWinsOverTheFile) {
    Init();
    // The quoted name holds both comment marks and is followed by a real comment, which must be
    // dropped. The apostrophes in the two comments under [add-ie] must not open a quoted value
    // that swallows the lines after them.
    const std::string config = Write("server.ini", "db = " + Db() +
                                                       "\n"
                                                       "[add-company]\n"
                                                       "name = \"Empresa #1; filial\"  # o nome\n"
                                                       "[add-ie]\n"
                                                       "; a IE de D'Ávila\n"
                                                       "closing-day = 5 # d'Ávila\n"
                                                       "[serve]\n"
                                                       "certificate = /nenhum/server.pem\n"
                                                       "private-key = /nenhum/server.key\n");
    ASSERT_EQ(Run({"add-company", "--config", config, "--code", "01"}).Exit, 0);
    EXPECT_EQ(Text("SELECT name FROM companies"), "Empresa #1; filial");

    // Neither certificate file exists, so reaching the listening line shows that --plain-tcp kept
    // the server from loading them. Port 0 lets the system pick a free port, so the test cannot
    // collide with another server.
    TChildProcess serve(PM_SERVER_BIN, {"serve", "--plain-tcp", "--port", "0", "--config", config});
    EXPECT_TRUE(serve.WaitForLine("listening on 127.0.0.1:", 10s)) << serve.Err();
    EXPECT_EQ(serve.Terminate(10s), 0);
    // The counterpart of the run above: with the same file but no --plain-tcp, the certificate it
    // names is in force, and the server refuses to start because it cannot use it.
    const servertest::TCommandResult tls = Run({"serve", "--config", config});
    EXPECT_EQ(tls.Exit, 2);
    EXPECT_NE(tls.Err.find("/nenhum/server.pem"), std::string::npos) << tls.Err;
}

// No Init() here: the file has to be refused before the database matters, since a missing database
// would end with 1 and not 2.
TEST_F(ServerCommandLineTest, AConfigFileThatCannotBeUsedIsAUsageError) {
    // The rows go from an unknown key, section or general key to values out of range or malformed.
    // In the sixth the general port is valid and the section's is not, so the message must blame
    // the section; in the last the bad value stands before the sections and the message must say
    // so.
    const struct {
        std::string Text, Error;
    } cases[] = {
        {"[serve]\nprot = 1\n", "[serve] prot: o comando serve não tem essa opção"},
        {"[serv]\nport = 1\n", "seção [serv]: não há comando com esse nome"},
        {"dbx = 1\n", "'dbx': não é opção do programa nem de nenhum comando"},
        {"[serve]\npacket-builders = 65\n", "seção [serve], chave packet-builders: --packet-builders"},
        {"[serve]\nport = abc\n", "seção [serve], chave port: --port: o valor 'abc' não é válido"},
        {"port = 1\n[serve]\nport = abc\n", "seção [serve], chave port: --port: o valor 'abc' não é válido"},
        {"port = abc\n", "chave port (antes das seções): --port: o valor 'abc' não é válido"},
    };
    for (const auto& c : cases) {
        // Another command's section breaks every command: the file is named.
        const std::string config = Write("bad.ini", c.Text);
        // The command's own arguments are in order and most rows concern serve, so a refusal here
        // comes from checking the whole file and not just the part that this command uses.
        const servertest::TCommandResult r = Run({"list-companies", "--db", Db(), "--config", config});
        EXPECT_EQ(r.Exit, 2) << c.Text;
        EXPECT_NE(r.Err.find("arquivo de configuração " + config), std::string::npos) << r.Err;
        EXPECT_NE(r.Err.find(c.Error), std::string::npos) << r.Err;
    }
    // A file asked for by name must exist: it is not skipped as if no --config had been given.
    const servertest::TCommandResult missing = Run({"serve", "--db", Db(), "--config", Db() + ".ini"});
    EXPECT_EQ(missing.Exit, 2);
    EXPECT_NE(missing.Err.find(Db() + ".ini"), std::string::npos) << missing.Err;
}

// The DF-e fetch's settings are checked before anything is asked or opened,
// each refusal naming the value.
TEST_F(ServerCommandLineTest, TheFetchsSettingsAreRefusedWithTheirValue) {
    const struct {
        std::vector<std::string> Args;
        int Exit;
        std::string Error;
    } cases[] = {
        {{"fetch-notes", "--dfe-environment", "3"}, 2, "O ambiente 3 não existe: use 1 (produção) ou 2 (homologação)"},
        {{"fetch-notes", "--dfe-uf-autor", "3"}, 2, "tem dois dígitos (por exemplo 35 para SP), não '3'"},
        {{"fetch-notes", "--dfe-ca-bundle", "/nenhum/icp.pem"}, 2, "--dfe-ca-bundle"},
        {{"fetch-notes", "--key", "35261211222333000181550010000000011000000018"}, 2, "--key precisa de --cnpj"},
        {{"serve", "--plain-tcp", "--fetch-every", "59"}, 2, "--fetch-every"},
    };
    for (const auto& c : cases) {
        // The row is const, so the common arguments go onto a copy. /dev/null reads as an empty
        // configuration file, which leaves the row's own options as the only settings under test.
        std::vector<std::string> args = c.Args;
        args.insert(args.end(), {"--db", Db(), "--config", "/dev/null"});
        const servertest::TCommandResult r = Run(args);
        EXPECT_EQ(r.Exit, c.Exit) << args[1];
        EXPECT_NE(r.Err.find(c.Error), std::string::npos) << r.Err;
    }
}

// Unless given, the cap on connections before their handshake is a quarter
// of the descriptor limit; a cap over half of it is refused.
TEST_F(ServerCommandLineTest, ThePendingCapFollowsTheDescriptorLimit) {
    // With 1024 descriptors the default cap is 1024 / 4 = 256, and one address may hold an eighth
    // of it, 32. A cap of 300 gives 300 / 8 = 37, rounded down. A cap of 20 is not divided to 2:
    // one address may use all 20. 600 is over 1024 / 2 = 512 and is refused.
    Init();
    const struct {
        const char* Descriptors;
        const char* Cap;  // nullptr: the default
        const char* Says;
    } cases[] = {
        {"1024", nullptr, "descriptor limit 1024; at most 256 connections before their handshake, 32 from one address"},
        {"4000", nullptr,
         "descriptor limit 4000; at most 1000 connections before their handshake, 125 from one address"},
        {"1024", "300", "descriptor limit 1024; at most 300 connections before their handshake, 37 from one address"},
        {"1024", "20", "descriptor limit 1024; at most 20 connections before their handshake, 20 from one address"},
        {"1024", "600", "--max-pending 600 passa da metade dos 1024 descritores"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> command{"serve", "--db", Db(), "--plain-tcp", "--port", "0"};
        if (c.Cap) command.insert(command.end(), {"--max-pending", c.Cap});
        // prlimit sets the limit and then runs the server under it, so the test process keeps its
        // own limit. The "--" ends prlimit's options, so the server's options are not taken for
        // them.
        const TCommandLine line = Launched({"/usr/bin/prlimit", std::string("--nofile=") + c.Descriptors, "--"},
                                           PM_SERVER_BIN, ServerArguments(command));
        TChildProcess serve(line.Program, line.Args);
        // The result is ignored on purpose: the row with 600 ends without listening, and its
        // message is then looked for in the same way as the others. For the same reason the exit
        // code of Terminate is not checked.
        serve.WaitForLine("listening on ", 10s);
        EXPECT_NE(serve.Err().find(c.Says), std::string::npos) << serve.Err();
        serve.Terminate(10s);
    }
}

TEST_F(ServerCommandLineTest, UnderTheJournalLinesCarryAPriorityAndNoStamp) {
    Init();
    // JOURNAL_STREAM names the stream that standard error is, as systemd sets it.
    const std::string asSystemd = "JOURNAL_STREAM=$(stat -L -c %d:%i /proc/self/fd/2) exec \"$0\" \"$@\"";
    for (const std::string level : {"info", "warning"}) {
        const TCommandLine serveLine =
            Launched({"/bin/sh", "-c", asSystemd}, PM_SERVER_BIN,
                     ServerArguments({"serve", "--db", Db(), "--plain-tcp", "--log-level", level}));
        TChildProcess serve(serveLine.Program, serveLine.Args);
        // This line has to appear at both levels, so it ranks above info. It also ensures that the
        // check of every line below does not run on an empty log.
        const auto line = serve.WaitForLine("listening on 127.0.0.1:", 10s);
        ASSERT_TRUE(line) << serve.Err();
        // The port is what follows the last colon of the listening line.
        Knock(static_cast<std::uint16_t>(std::stoi(line->substr(line->rfind(':') + 1))));
        if (level == "info") {
            EXPECT_TRUE(WaitForLog(serve, "closed")) << serve.Err();
            // The newline in the searched text requires the priority to stand at the very start of
            // a line. In syslog's numbering 6 is info and 3, looked for further down, is error.
            EXPECT_NE(serve.Err().find("\n<6>rpc 127.0.0.1:"), std::string::npos) << serve.Err();
        }
        EXPECT_TRUE(EveryLineHasAPriority(serve.Err())) << serve.Err();
        ASSERT_EQ(serve.Terminate(10s), 0);
        // Checked after the process has ended, so the lines it writes while stopping count as well
        // as those about the connection.
        if (level == "warning") {
            EXPECT_EQ(serve.Err().find("<6>"), std::string::npos) << "info lines below the threshold";
        }
    }
    // A command's failure is an error of the journal.
    const TCommandLine failingLine = Launched({"/bin/sh", "-c", asSystemd}, PM_SERVER_BIN,
                                              ServerArguments({"serve", "--db", Db() + ".none", "--plain-tcp"}));
    TChildProcess failing(failingLine.Program, failingLine.Args);
    // A database that does not exist is a failure of the work and not of the command line, hence
    // 1.
    EXPECT_EQ(failing.Wait(10s), 1);
    EXPECT_NE(failing.Err().find("<3>pendencias-server: o banco de dados " + Db() + ".none não existe"),
              std::string::npos)
        << failing.Err();
    EXPECT_TRUE(EveryLineHasAPriority(failing.Err())) << failing.Err();

    // Without the journal: the UTC time and the level's name.
    TServing serving = StartServing(PM_SERVER_BIN, Db(), 10s);
    Knock(serving.Port);
    EXPECT_TRUE(WaitForLog(*serving.Process, "Z info rpc 127.0.0.1:")) << serving.Process->Err();
    ASSERT_EQ(serving.Process->Terminate(10s), 0);
}

// The threads of a running process, from /proc/<pid>/status.
int ThreadsOf(pid_t pid) {
    // A process that has gone leaves nothing to read, and the result is 0. "Threads:" is 8
    // characters long, and std::stoi skips the blank space between it and the number.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("Threads:")) return std::stoi(line.substr(8));
    return 0;
}

// --threads N runs N serving loops and N call loops: two servers that differ
// only in it differ by twice its difference in threads, once both have
// started their loops (after the listening line).
TEST_F(ServerCommandLineTest, ThreadsSetsTheServingThreads) {
    Init();
    TServing two = StartServing(PM_SERVER_BIN, Db(), 10s, {}, {{}, {"--threads", "2"}});
    TServing five = StartServing(PM_SERVER_BIN, Db(), 10s, {}, {{}, {"--threads", "5"}});
    int difference = 0;
    // The difference sought is 2 * (5 - 2) = 6; threads that both servers have alike cancel out.
    // It is polled for up to 100 * 50 ms = 5 s because the loops may still be starting when
    // StartServing returns.
    for (int i = 0; i < 100 && difference != 6; ++i) {
        std::this_thread::sleep_for(50ms);
        difference = ThreadsOf(five.Process->Pid()) - ThreadsOf(two.Process->Pid());
    }
    EXPECT_EQ(difference, 6) << ThreadsOf(five.Process->Pid()) << " threads with --threads 5, "
                             << ThreadsOf(two.Process->Pid()) << " with --threads 2";
}

TEST_F(ServerCommandLineTest, BacksUpAStoreBeingServed) {
    Init();
    ASSERT_EQ(Run({"add-company", "--db", Db(), "--code", "01", "--name", "Empresa Um"}).Exit, 0);
    TServing serving = StartServing(PM_SERVER_BIN, Db(), 10s);
    const std::string copy = (dir.Path() / "copia.db").string();
    const servertest::TCommandResult backup = Run({"backup", "--db", Db(), "--to", copy});
    ASSERT_EQ(backup.Exit, 0) << backup.Err;
    EXPECT_NE(backup.Out.find("gravada em " + copy), std::string::npos) << backup.Out;
    struct stat status {};
    ASSERT_EQ(stat(copy.c_str(), &status), 0);
    // The mask drops the file type and leaves the permissions: only the owner may read or write
    // the copy, which holds all that the store holds.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    {
        // The copy must open as a database by itself and hold the company added before the server
        // started. The block closes this connection before the commands below try to replace the
        // file.
        server::TSqliteConnection db(copy, server::TSqliteConnection::TMode::OpenExisting, 1000);
        auto name = db.Query("SELECT name FROM companies");
        ASSERT_TRUE(name.Step());
        EXPECT_EQ(name.Text(0), "Empresa Um");
    }

    // The target now exists, so the same command must fail and leave it alone unless --overwrite
    // is given.
    const servertest::TCommandResult again = Run({"backup", "--db", Db(), "--to", copy});
    EXPECT_EQ(again.Exit, 1);
    EXPECT_NE(again.Err.find("já existe (--overwrite o substitui)"), std::string::npos) << again.Err;
    // The audit line stays whatever the log's threshold.
    const servertest::TCommandResult restore =
        Run({"backup", "--db", Db(), "--to", copy, "--overwrite", "--log-level", "error"});
    EXPECT_EQ(restore.Exit, 0) << restore.Err;
    EXPECT_NE(restore.Err.find("Z notice auditoria: usuário "), std::string::npos)
        << "a replaced file tells who: " << restore.Err;
    // The server has run through all the backups and must still stop in order.
    EXPECT_EQ(serving.Process->Terminate(10s), 0) << serving.Process->Err();
}

TEST_F(ServerCommandLineTest, TheCopyOfALargeStoreShowsItsProgress) {
    Init();
    {
        // Eighty rows of a million random bytes make the copy long enough to report its steps. The
        // block closes the connection, so the backup does not compete with it.
        server::TSqliteConnection db(Db(), server::TSqliteConnection::TMode::OpenExisting, 1000);
        db.Execute(
            "CREATE TABLE filler (pad BLOB);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 80) "
            "INSERT INTO filler SELECT randomblob(1000000) FROM n;");
    }
    const servertest::TCommandResult backup = Run({"backup", "--db", Db(), "--to", (dir.Path() / "copia.db").string()});
    ASSERT_EQ(backup.Exit, 0) << backup.Err;
    // Progress goes to standard error, while the final message with the size is looked for on
    // standard output.
    for (const char* step : {"cópia: 10% (", "cópia: 50% (", "cópia: 100% ("})
        EXPECT_NE(backup.Err.find(step), std::string::npos) << backup.Err;
    // About 76 MiB of filler beside the schema, whose size is the schema's
    // own: the copy's size is shown rounded to the nearest MiB.
    const std::uintmax_t size = std::filesystem::file_size(Db());
    // The blobs alone take this much, so a smaller file would mean that the filler is not in it.
    EXPECT_GE(size, 80'000'000u);
    // Adding half a MiB, 1 << 19, before shifting by 20 rounds to the nearest: 80,000,000 bytes
    // are 76.29 MiB and give 76.
    EXPECT_NE(backup.Out.find("(" + std::to_string((size + (1 << 19)) >> 20) + " MiB)"), std::string::npos)
        << backup.Out;
}
