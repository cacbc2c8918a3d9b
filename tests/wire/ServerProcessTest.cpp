// End to end: the real pendencias-server process on a loopback port, called
// through TSocketConnection as the screen calls it (ThrowException false).
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <thread>

#include "ErrorOf.h"
#include "TServerProcess.h"
#include "WireFakes.h"
#include "data/TDataPacketReader.h"
#include "net/ESocketError.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using protocol::kRdmPendenciasGuid;
using protocol::kRdmPendenciasName;

// One row of getFiltroPendencia. Closing is kept with the other two because SetConclusao wants it
// back: the same pair with another date is refused, as the wrongDate case below shows.
struct TPair {
    std::string Company, Ie;
    TDateTime Closing;
};

// GoogleTest builds a new fixture for every test, so each test has a server process of its own to
// conclude on, kill or stop. The expected counts lean on that: one test finds 6 pairs, another 4
// after concluding two.
class ServerProcessTest : public testing::Test {
protected:
    // Sets the connection up without opening it; the first call or an explicit Open does that, so
    // a test may still change the server name or GUID. With ThrowException false a method's error
    // comes back as an error Variant, while transport failures still raise ESocketError.
    std::unique_ptr<TSocketConnection> Connect(const char* login = "demo", const char* password = DemoPassword) {
        auto connection = ConnectionTo(server_.Port(), login, password);
        connection->SetThrowException(false);
        return connection;
    }

    // An error reply is a plain value on these connections, so it is raised here: a refused call
    // then fails the test with the server's own text and not with a complaint about a missing
    // packet.
    static TPacketTable Table(const Variant& reply) {
        if (reply.IsError()) throw Exception(reply.ErrorText());
        return TDataPacketReader::Read(reply.AsDataPacket());
    }

    static std::vector<TPair> DuePairs(TSocketConnection& connection) {
        const TPacketTable table = Table(connection.AppServer().Call("getFiltroPendencia", {}));
        // The columns are looked up by name once, before the rows, so the order in which the
        // server sends them does not matter.
        const std::size_t company = *table.FindColumn("CDEMPRESA"), ie = *table.FindColumn("CDINSCESTA"),
                          closing = *table.FindColumn("DTFECHMANIF");
        std::vector<TPair> pairs;
        // The strings are copied out, since the table is gone when the function returns.
        for (std::size_t row = 0; row < table.RowCount(); ++row)
            pairs.push_back({std::string(table.String(company, row)), std::string(table.String(ie, row)),
                             table.DateTime(closing, row)});
        return pairs;
    }

    // The number of notes still open for the pair: 0 once it is concluded. An error reply raises
    // through Table, so it cannot pass for a 0.
    static std::size_t Pending(TSocketConnection& connection, const TPair& pair) {
        return Table(connection.AppServer().Call("getPendencias", {pair.Company, pair.Ie})).RowCount();
    }

    // The operator's name travels as an argument apart from the login, which lets a test conclude
    // in another operator's name and see it refused.
    static Variant Conclude(TSocketConnection& connection, const TPair& pair, const char* who = "demo") {
        return connection.AppServer().Call("SetConclusao", {pair.Company, pair.Ie, pair.Closing, who});
    }

    // Outlives the connections, which are locals of the test body and go before the fixture does.
    TServerProcess server_{PM_SERVER_PATH};
};

}  // namespace

TEST_F(ServerProcessTest, RefusesHandshakesWithTheServersReason) {
    // The GUID but for its last digit: only an exact match opens.
    std::string otherGuid(kRdmPendenciasGuid);
    // The last character is the closing brace, so the last digit is at size() - 2. Swapping in '1'
    // for '0', and '0' for anything else, makes sure that the GUID really changes.
    otherGuid[otherGuid.size() - 2] = otherGuid[otherGuid.size() - 2] == '0' ? '1' : '0';
    struct Case {
        const char* Name;
        std::string_view ServerName;
        std::string_view Guid;
        const char* Password;
        const char* Message;
    } cases[] = {
        {"other object", "XNR47300.rdmOutro", kRdmPendenciasGuid, DemoPassword,
         "O objeto servidor \"XNR47300.rdmOutro\" não existe"},
        {"other GUID", kRdmPendenciasName, otherGuid, DemoPassword, "não é o do objeto servidor"},
        {"wrong password", kRdmPendenciasName, kRdmPendenciasGuid, "demo-senha!", "Login ou senha recusados."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto connection = Connect("demo", c.Password);
        // Name and GUID must be set before Open, as the handshake is what the server judges them
        // by.
        connection->SetServerName(std::string(c.ServerName));
        connection->SetServerGUID(std::string(c.Guid));
        // A refused handshake raises even though ThrowException is false: Open has no reply value
        // that could carry the error.
        const std::string refusal = ErrorOf<ESocketError>([&] { connection->Open(); });
        EXPECT_TRUE(Contains(refusal, c.Message)) << "refusal: " << refusal;
        EXPECT_FALSE(connection->Connected());
    }
}

// Follows one pair from open to concluded. It starts with 14 notes among 6 pairs and ends with 0
// notes among 5 pairs, so each step relies on what the steps before it wrote.
TEST_F(ServerProcessTest, TheOpeningSequenceAndTheConclusion) {
    auto connection = Connect();
    EXPECT_EQ(connection->AppServer().Call("getAbreTela", {"demo"}), Variant(true));
    // Success is a null Variant. Comparing with it also catches an error, which would come back
    // here as a value of another kind.
    EXPECT_EQ(connection->AppServer().Call("AtualizaDatasPendencias", {}), Variant());
    const std::vector<TPair> pairs = DuePairs(*connection);
    ASSERT_EQ(pairs.size(), 6u);
    const TPair& first = pairs.front();
    EXPECT_EQ(first.Company, "01");
    EXPECT_EQ(Pending(*connection, first), 14u);

    EXPECT_TRUE(connection->Authorize("OP_DEVE_AUTENTICADA", DemoPassword));
    // A wrong password is answered with false, not with an error.
    EXPECT_FALSE(connection->Authorize("OP_DEVE_AUTENTICADA", "outra"));
    EXPECT_EQ(Conclude(*connection, first), Variant());
    EXPECT_EQ(Conclude(*connection, first), Variant());  // again: nothing changes, still no error
    EXPECT_EQ(Pending(*connection, first), 0u);
    // Still 6 - 1 = 5 after concluding twice: the repeated call took no second pair out of the
    // list.
    EXPECT_EQ(DuePairs(*connection).size(), 5u);
    EXPECT_EQ(Pending(*connection, pairs[1]), 6u);  // the other IE of the company is untouched
}

// The three logins differ in their rights: demo may open and conclude, leitor may open but not
// conclude, nada may not open the screen.
TEST_F(ServerProcessTest, MethodErrorsComeBackAsErrorValues) {
    auto demo = Connect();
    auto leitor = Connect("leitor", LeitorPassword);
    auto nada = Connect("nada", NadaPassword);
    const TPair pair = DuePairs(*demo).front();
    TPair wrongDate = pair;
    // A valid date on which the pair has no open closing. The server's message writes it day
    // first, as 01/01/2001.
    wrongDate.Closing = TDateTime::EncodeDate(2001, 1, 1);
    // clang-format off
    struct Case {
        const char* Name;
        // The calls are wrapped so that they run in the loop below, under their own trace, and not
        // while the table is being built.
        std::function<Variant()> Call;
        const char* Message;
    } cases[] = {
        {"another operator", [&] { return demo->AppServer().Call("getAbreTela", {"leitor"}); },
         "não é o operador conectado"},
        {"another operator concludes", [&] { return Conclude(*demo, pair, "leitor"); },
         "não é o operador conectado"},
        {"may not conclude", [&] { return Conclude(*leitor, pair, "leitor"); }, "não tem permissão para concluir"},
        {"may not open", [&] { return nada->AppServer().Call("getFiltroPendencia", {}); },
         "não tem permissão para abrir esta tela"},
        {"not the closing in force", [&] { return Conclude(*demo, wrongDate); }, "não tem fechamento aberto em 01/01/2001"},
        {"argument count", [&] { return demo->AppServer().Call("getPendencias", {"01"}); }, "getPendencias espera 2"},
        {"argument kind", [&] { return demo->AppServer().Call("getPendencias", {"01", 123}); }, "getPendencias: o argumento 2"},
        {"IE too long", [&] { return demo->AppServer().Call("getPendencias", {"01", std::string(17, '1')}); },
         "tem 17 caracteres, mais que os 16 permitidos"},
        {"unknown method", [&] { return demo->AppServer().Call("getNada", {}); }, "O método 'getNada' não existe"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Variant reply = c.Call();
        // Stops here if the call went through, as there is no error text to compare then; the kind
        // printed tells what came instead.
        ASSERT_TRUE(reply.IsError()) << Variant::KindName(reply.Kind());
        EXPECT_TRUE(Contains(reply.ErrorText(), c.Message)) << reply.ErrorText();
    }
    // For the operator without the right, getAbreTela answers false, while getFiltroPendencia
    // above gives an error.
    EXPECT_EQ(nada->AppServer().Call("getAbreTela", {"nada"}), Variant(false));
    EXPECT_EQ(Pending(*demo, pair), 14u);  // nothing of the refused conclusions was written
}

// Sends messages that are broken or carry a kind of value the method does not take. After each one
// a new client must still get its answer, so one bad client does not take the server down.
TEST_F(ServerProcessTest, BadInputGetsAnErrorOrAClosedConnectionAndOthersAreStillServed) {
    // clang-format off
    const std::pair<std::string, bool> cases[] = {
        {"\xC1"s, true},                                                 // not msgpack
        {"\x94\x00\x05\xADgetPendencias\x92\xA2" "01\xA2\xC3\x28"s, false},  // invalid UTF-8
        {"\x94\x00\x06\xADgetPendencias\x92\xA2" "01\x81\xA1k\xA1v"s, false},  // a map
    };
    // clang-format on
    for (const auto& [bytes, closes] : cases) {
        // Writes the bytes as they are, after a proper handshake, so it is the message that is
        // refused and not the login.
        TRawClient raw(server_.Port());
        raw.Handshake("demo", DemoPassword);
        raw.Send(bytes);
        const auto reply = raw.Receive();
        ASSERT_TRUE(reply && reply->Error);
        // Where closes is false the test asks for the error alone and says nothing about the
        // connection afterwards.
        if (closes) {
            EXPECT_TRUE(raw.ClosedWithin(3s));
        }
        auto other = Connect();
        EXPECT_EQ(other->AppServer().Call("getAbreTela", {"demo"}), Variant(true));
    }
}

// Twelve clients over 6 pairs put two on each pair, so pairs 0 and 1 are both read and concluded
// by two clients at once. Two pairs leave the list, which makes 6 - 2 = 4 at the end.
TEST_F(ServerProcessTest, ManyClientsReadWhileOthersConclude) {
    auto setup = Connect();
    const std::vector<TPair> pairs = DuePairs(*setup);
    std::vector<std::size_t> before;
    for (const TPair& pair : pairs) before.push_back(Pending(*setup, pair));
    // Pairs 0 and 1 are concluded meanwhile: a reader sees all of their notes or none.
    auto concluded = [](std::size_t pair) { return pair < 2; };
    // Counted from several threads, hence atomic, and checked once they have all been joined.
    std::atomic<int> failures{0};
    std::vector<std::thread> clients;
    for (std::size_t i = 0; i < 12; ++i)
        clients.emplace_back([&, i] {
            auto connection = Connect();
            // With 6 pairs, clients 0 and 6 share pair 0, and clients 1 and 7 share pair 1.
            const std::size_t pair = i % pairs.size();
            for (int call = 0; call < 10; ++call) {
                const std::size_t pending = Pending(*connection, pairs[pair]);
                // A pair that nobody concludes must keep its count. A concluded one may also show
                // 0, but nothing in between: 5 of 14 would be a conclusion half seen.
                if (pending != before[pair] && !(concluded(pair) && pending == 0)) ++failures;
            }
            // The second client to conclude the same pair must get a null reply too, though
            // nothing is left for it to change.
            if (concluded(pair) && !Conclude(*connection, pairs[pair]).IsNull()) ++failures;
        });
    for (std::thread& client : clients) client.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(DuePairs(*setup).size(), 4u);
}

TEST_F(ServerProcessTest, AServerThatGoesAwayGivesErrorsNotHangs) {
    auto connection = Connect();
    ASSERT_EQ(connection->AppServer().Call("getAbreTela", {"demo"}), Variant(true));
    // Killed after a call has succeeded, so the next call starts from an established connection
    // and not from a first connect.
    server_.Kill();
    const auto start = std::chrono::steady_clock::now();
    try {
        connection->AppServer().Call("getFiltroPendencia", {});
        // Reached if the call returns at all, even with an error value: a lost server must raise
        // although ThrowException is false.
        ADD_FAILURE() << "no error";
    } catch (const ESocketError& e) {
        EXPECT_TRUE(Contains(e.Message(), "127.0.0.1:")) << e.Message();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

TEST_F(ServerProcessTest, StopsCleanlyOnSigterm) {
    auto connection = Connect();
    // Opened first, so that the server is asked to stop while a client is connected.
    connection->Open();
    EXPECT_EQ(server_.Stop(), 0);
    EXPECT_THROW(connection->AppServer().Call("getAbreTela", {"demo"}), ESocketError);
}

// The database holds the password hashes: no file of the store may be open
// to other users, from init through serving and a conclusion.
TEST_F(ServerProcessTest, TheStoreFilesAreTheOwnersAloneThroughAConclusion) {
    auto demo = Connect();
    const std::vector<TPair> due = DuePairs(*demo);
    ASSERT_FALSE(due.empty());
    // The conclusion makes the server write, so the files are checked after a change and not just
    // after a start.
    ASSERT_TRUE(Conclude(*demo, due.front()).IsNull());
    namespace fs = std::filesystem;
    // The -wal and -shm files are SQLite's write-ahead log and its index. SQLite normally removes
    // them when the last connection closes, so they are looked at while the server still runs.
    for (const char* name : {"pendencias.db", "pendencias.db-wal", "pendencias.db-shm"}) {
        const fs::path file = server_.Dir() / name;
        ASSERT_TRUE(fs::exists(file)) << file;
        // The mask keeps the nine permission bits, and exactly read and write for the owner (0600)
        // must be left.
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
            << file;
    }
}
