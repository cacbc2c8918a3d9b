// The operator commands through the real binary: an operator's whole life
// without touching SQL, and the refusals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include "AdminCommands.h"
#include "auth/TPasswordAuthenticator.h"

using namespace server;
using namespace servertest;

namespace {

// Steps run as commands and checks read the same database, so state carries over from one step of
// a test to the next and the order of the steps matters.
class OperatorCommandsTest : public AdminCommandsTest {
protected:
    // The operator as a login with that password finds it now, through the
    // authenticator the server uses.
    std::optional<TOperator> LogIn(const std::string& login, const std::string& password) {
        // Opened afresh for each call, so the answer comes from what the commands left in the
        // database, not from anything an earlier check held.
        TStore store({Db(), false});
        return TPasswordAuthenticator(store).Authenticate(login, password);
    }

    // Every command's output, to look for what must never show.
    std::string everything;
    // Output joins `everything` only through here; a command run directly with Ok or Refused is
    // left out of the audit count and the password search.
    TCommandResult Step(std::vector<std::string> args, const std::string& input = "") {
        TCommandResult result = Ok(std::move(args), input);
        everything += result.Out + result.Err;
        return result;
    }
};

}  // namespace

TEST_F(OperatorCommandsTest, AnOperatorIsAddedGivenRightsDisabledEnabledResetAndRemoved) {
    Init();
    const TCommandResult added = Step({"add-operator", "--login", "ana"}, "first secret\n");
    EXPECT_NE(added.Out.find("operador ana incluído"), std::string::npos) << added.Out;
    // Without the right to open the screen the add still succeeds: the warning goes to the error
    // stream and the password already logs in.
    EXPECT_NE(added.Err.find("aviso: o operador ana não tem o direito de abrir a tela e não a verá"), std::string::npos)
        << added.Err;
    const auto bare = LogIn("ana", "first secret");
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->MayOpenScreen);

    const TCommandResult granted = Step({"change-operator", "--login", "ana", "--may-open", "--may-conclude"});
    EXPECT_NE(granted.Out.find("pode abrir a tela: não -> sim; pode concluir: não -> sim"), std::string::npos)
        << granted.Out;
    const auto rights = LogIn("ana", "first secret");
    ASSERT_TRUE(rights);
    EXPECT_TRUE(rights->MayOpenScreen && rights->MayConclude);

    Step({"change-operator", "--login", "ana", "--disable"});
    EXPECT_FALSE(LogIn("ana", "first secret")) << "a disabled operator logged in";
    // Row 0 is the header. Disabling turns only Ativo to "não"; the rights granted before stay
    // "sim", and enabling needs no new grant.
    EXPECT_EQ(Table(Step({"list-operators"}).Out),
              (std::vector<std::vector<std::string>>{
                  {"Login", "Abre a tela", "Conclui", "Manifesta", "Ativo", "Conclusões"},
                  {"ana", "sim", "sim", "não", "não", "0"}}));
    Step({"change-operator", "--login", "ana", "--enable"});
    EXPECT_TRUE(LogIn("ana", "first secret"));

    Step({"change-operator", "--login", "ana", "--reset-password"}, "second secret\n");
    EXPECT_FALSE(LogIn("ana", "first secret")) << "the old password still works";
    const auto reset = LogIn("ana", "second secret");
    ASSERT_TRUE(reset);
    EXPECT_TRUE(reset->MayOpenScreen && reset->MayConclude) << "the reset changed the rights";
    const std::string shown = Step({"show-operator", "--login", "ana"}).Out;
    // Rows are taken by position, so a field added to show-operator above these shifts the indexes
    // here and in the manifest test.
    EXPECT_EQ(Table(shown).at(1), (std::vector<std::string>{"ativo:", "sim"})) << shown;
    EXPECT_EQ(Table(shown).at(3), (std::vector<std::string>{"pode concluir:", "sim"})) << shown;

    Step({"remove-operator", "--login", "ana"});
    EXPECT_FALSE(LogIn("ana", "second secret"));
    // The whole output is compared, so with no operators left not even the table header may be
    // printed.
    EXPECT_EQ(Step({"list-operators"}).Out, "nenhum operador cadastrado\n");

    const std::string audit = "auditoria: usuário ";
    std::size_t lines = 0;
    for (std::size_t at = everything.find(audit); at != std::string::npos; at = everything.find(audit, at + 1)) ++lines;
    // Nine steps ran, but the two lists and the show change nothing: add, grant, disable, enable,
    // reset and remove make the six.
    EXPECT_EQ(lines, 6u) << "one audit line per change: " << everything;
    EXPECT_NE(everything.find(": operador \"ana\" alterado; ativo: sim -> não"), std::string::npos) << everything;
    EXPECT_NE(everything.find(": operador \"ana\" alterado; senha redefinida"), std::string::npos) << everything;
    // Both passwords contain this word, so one search covers the first and the reset one. Keep it
    // in any password added to this test.
    EXPECT_EQ(everything.find("secret"), std::string::npos) << "a password showed: " << everything;
}

// The right to manifest is given apart from the others, and kept, shown and
// taken back as they are.
TEST_F(OperatorCommandsTest, TheRightToManifestIsGivenShownAndTakenBack) {
    Init();
    // Reads the stored flag without a login; value() throws if the operator is absent, which fails
    // the test instead of passing as "no right".
    const auto mayManifest = [this] {
        TStore store({Db(), false});
        return store.FindOperator("ana").value().MayManifest;
    };
    Step({"add-operator", "--login", "ana", "--may-open", "--may-manifest"}, "secret\n");
    EXPECT_TRUE(mayManifest());
    EXPECT_EQ(Table(Step({"show-operator", "--login", "ana"}).Out).at(4),
              (std::vector<std::string>{"pode manifestar:", "sim"}));
    const TCommandResult taken = Step({"change-operator", "--login", "ana", "--no-may-manifest"});
    EXPECT_NE(taken.Out.find("operador ana alterado; pode manifestar: sim -> não"), std::string::npos) << taken.Out;
    EXPECT_FALSE(mayManifest());
    // Only the fourth column, Manifesta, went back to "não"; the right to open the screen, given
    // in the same add, is untouched.
    EXPECT_EQ(Table(Step({"list-operators"}).Out).at(1),
              (std::vector<std::string>{"ana", "sim", "não", "não", "sim", "0"}));
    EXPECT_NE(everything.find("pode concluir: não, pode manifestar: sim"), std::string::npos) << everything;
}

TEST_F(OperatorCommandsTest, RefusalsSayWhatFailedAndChangeNothing) {
    Init();
    Ok({"add-operator", "--login", "ana", "--may-open", "--may-conclude"}, "ana secret\n");
    // Gives ana one conclusion in the history, for the company and registration added just before
    // it, so that removing her below is refused with a count of 1.
    WithStore([](TStore& store) {
        store.AddCompany({"01", "Empresa Um"});
        store.AddStateRegistration({"01", "100", 10, Date(2026, 1, 10)});
        store.Conclude({"01", "100", Date(2026, 1, 10), "ana"}, At(2026, 1, 10, 9, 0));
    });
    const struct {
        std::vector<std::string> args;
        std::string input, error;
    } cases[] = {
        {{"show-operator", "--login", "zé"}, "", "o operador 'zé' não existe"},
        {{"change-operator", "--login", "zé", "--disable"}, "", "o operador 'zé' não existe"},
        {{"change-operator", "--login", "ana"}, "", "nada a alterar"},
        {{"change-operator", "--login", "ana", "--may-open", "--no-may-open"},
         "",
         "--may-open e --no-may-open não podem ser usados juntos"},
        {{"change-operator", "--login", "ana", "--reset-password"}, "\n", "a senha não pode ser vazia"},
        {{"change-operator", "--login", "ana", "--password", "x"}, "", "argumento(s) inesperado(s): x --password"},
        {{"add-operator", "--login", "ana"}, "other\n", "o operador 'ana' já existe"},
        {{"remove-operator", "--login", "ana"},
         "",
         "o operador 'ana' fez 1 conclusão(ões) do histórico, que nunca se apaga; desative-o"},
        {{"remove-operator", "--login", "zé"}, "", "o operador 'zé' não existe"},
    };
    // The cases share one database and run in order, so a change made by any of them is still
    // there for the login after the loop.
    for (const auto& c : cases) {
        const std::string error = Refused(c.args, c.input);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.args[0] << ": " << error;
        EXPECT_EQ(error.find("auditoria"), std::string::npos) << c.args[0] << " audited a refusal: " << error;
    }
    // One login checks several cases at once: it fails if ana was disabled or removed, or if her
    // password was replaced by the empty one or by "other".
    const auto ana = LogIn("ana", "ana secret");
    ASSERT_TRUE(ana) << "a refused command changed the operator";
    EXPECT_TRUE(ana->MayOpenScreen && ana->MayConclude);
}

namespace {

// Reads the terminal's output until it holds what, for up to ten seconds.
bool ReadUntil(int terminal, const std::string& what, std::string& seen) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The search covers all the text gathered so far, so a prompt split between two reads is still
    // found.
    while (seen.find(what) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        pollfd ready{terminal, POLLIN, 0};
        // Zero is a quiet 100 ms and a negative value an error such as an interrupted call; both
        // go round again until the deadline ends the wait.
        if (poll(&ready, 1, 100) <= 0) continue;
        char buffer[256];
        const ssize_t got = read(terminal, buffer, sizeof buffer);
        // On Linux, reading the master side fails once the child has exited and closed the
        // terminal, so a command that dies early ends the wait at once.
        if (got <= 0) return false;
        seen.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

// False means either that echo is off or that the settings could not be read. O_NOCTTY keeps the
// test process from taking this terminal as its controlling one.
bool Echoes(const std::string& terminal) {
    const int fd = open(terminal.c_str(), O_RDWR | O_NOCTTY);
    termios settings{};
    const bool read = fd >= 0 && tcgetattr(fd, &settings) == 0;
    if (fd >= 0) close(fd);
    return read && (settings.c_lflag & ECHO);
}

}  // namespace

// Ctrl-C at the password prompt ends the command and leaves the terminal
// echoing, as it was: the shell after it must not type blind.
TEST_F(OperatorCommandsTest, CtrlCAtThePasswordPromptLeavesTheTerminalEchoing) {
    Init();
    int terminal = -1;
    const std::vector<std::string> args =
        ServerArguments({PM_SERVER_BIN, "add-operator", "--db", Db(), "--login", "bia"});
    // Holds pointers into the strings of `args`, which must stay alive and unchanged until execv;
    // the closing null marks the end of the list.
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // The child gets the new terminal as its controlling terminal and standard streams, which is
    // what lets a typed Ctrl-C reach it as a signal.
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0) << "no pseudo-terminal: " << std::strerror(errno);
    if (child == 0) {
        execv(PM_SERVER_BIN, argv.data());
        // Reached only if execv fails. _exit ends the copied test process without running its exit
        // handlers or flushing its buffers a second time.
        _exit(127);
    }
    const std::string slave = ptsname(terminal);
    std::string seen;
    EXPECT_TRUE(ReadUntil(terminal, "Senha do operador", seen)) << seen;
    // The prompt comes before the echo goes off.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Echoes(slave) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(Echoes(slave)) << "the prompt echoes the password";
    // Sent only once echo is off, so the interrupt lands while there is a terminal setting to put
    // back.
    ASSERT_EQ(write(terminal, "\x03", 1), 1);  // the terminal's interrupt character
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The command must die of the signal itself; catching it and exiting with a code, even 130,
    // fails here.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
    // Checked after waitpid, when the child can change nothing more, and before the master side is
    // closed, while the terminal can still be opened by name.
    EXPECT_TRUE(Echoes(slave));
    close(terminal);
    EXPECT_EQ(Count("SELECT count(*) FROM operators"), 0);
}
