// The store, authenticator and rdmPendencias behind the real front end,
// called the way the screen calls them: over a socket, late-bound by name.
#include <gtest/gtest.h>

#include <thread>

#include "ServerFixture.h"
#include "auth/TPasswordAuthenticator.h"
#include "core/Exceptions.h"
#include "data/TDataPacketReader.h"
#include "net/TSocketConnection.h"
#include "rdm/TRdmPendencias.h"
#include "rpc/TRpcServer.h"

using namespace server;
using namespace servertest;

// Runs the RPC server on a thread of the test process, over the store that StoreTest makes. Tests
// can therefore call through a socket and then look at the same store or module directly.
class ServerOverWireTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // GTEST_SKIP returns only from the base SetUp. Without this check the lines below would
        // use a store that was never made when PostgreSQL is not available.
        if (IsSkipped()) return;
        AddOperator("ana", true, true, "ana's secret");
        AddPair("01", "100", Date(2026, 1, 10));
        Import({Note("01", "100", 1), Note("01", "100", 2)});
        auth = std::make_unique<TPasswordAuthenticator>(*store);
        rdm = std::make_unique<TRdmPendencias>(*store, clock);
        TRpcServerConfig config;
        config.PlainTcp = true;
        // The server gets plain pointers: the fixture keeps ownership of the authenticator and the
        // module, and both are declared before rpc so that they outlive it.
        rpc = std::make_unique<TRpcServer>(config, *auth, std::vector<TServerObject*>{rdm.get()});
        serving = std::thread([this] { rpc->Run(); });
    }
    void TearDown() override {
        // rpc is null when the test was skipped. Otherwise Stop must come before join, as the
        // thread ends when Run returns, and both before the base TearDown, which destroys the
        // store that calls in progress may be using.
        if (rpc) {
            rpc->Stop();
            serving.join();
        }
        StoreTest::TearDown();
    }

    // Returns a connection that is configured but not open: a test opens it with Open or simply by
    // calling through AppServer.
    std::unique_ptr<TSocketConnection> Connect(const std::string& login, const std::string& password) {
        auto c = std::make_unique<TSocketConnection>();
        c->SetHost("127.0.0.1");
        c->SetPort(rpc->Port());
        c->SetServerTrust(TServerTrust::Plain());
        c->SetServerName(std::string(rdm->Name()));
        c->SetServerGUID(std::string(rdm->Guid()));
        c->SetLogin(login);
        c->SetPassword(password);
        c->SetConnectTimeout(2000);
        c->SetReplyTimeout(5000);
        c->SetThrowException(false);  // as the screen's connection is set
        return c;
    }

    // The clock stands on the pair's closing date, 10 January 2026, so the test day does not
    // depend on the machine's date.
    TFixedClock clock{At(2026, 1, 10, 9, 0)};
    std::unique_ptr<TPasswordAuthenticator> auth;
    std::unique_ptr<TRdmPendencias> rdm;
    std::unique_ptr<TRpcServer> rpc;
    std::thread serving;
};

INSTANTIATE_TEST_SUITE_P(Engines, ServerOverWireTest, kEngines, EngineName);

TEST_P(ServerOverWireTest, TheScreensCallsFromOpeningToConclusion) {
    auto c = Connect("ana", "ana's secret");
    auto& server = c->AppServer();
    EXPECT_TRUE(server.Call("getAbreTela", {"ana"}).AsBoolean());
    EXPECT_TRUE(server.Call("AtualizaDatasPendencias", {}).IsNull());
    EXPECT_EQ(server.Call("getFiltroPendencia", {}).Kind(), Variant::TKind::DataPacket);
    EXPECT_EQ(server.Call("getPendencias", {"01", "100"}).Kind(), Variant::TKind::DataPacket);
    // A wrong password here is only a refused authorization: the session goes on, and the next
    // calls use it.
    EXPECT_FALSE(c->Authorize("OP_DEVE_AUTENTICADA", "wrong"));
    EXPECT_TRUE(c->Authorize("OP_DEVE_AUTENTICADA", "ana's secret"));
    EXPECT_TRUE(server.Call("SetConclusao", {"01", "100", Date(2026, 1, 10), "ana"}).IsNull());
    // Read from the store and not through the connection: the two notes imported in SetUp must no
    // longer be awaiting.
    EXPECT_EQ(Awaiting("01", "100"), 0u);
    // The session belongs to ana, so naming another operator must be refused, as an error value
    // and not as an exception.
    const Variant refused = server.Call("getAbreTela", {"bia"});
    ASSERT_TRUE(refused.IsError());
    EXPECT_NE(refused.ErrorText().find("não é o operador conectado"), std::string::npos) << refused.ErrorText();
}

namespace {

// Turns a packet into one text, with '|' after each cell and a line break after each row, so that
// packets divided differently can be compared by content. Nulls are written out to differ from
// empty strings; kinds other than text and float are read as dates.
std::string Cells(const TDataPacket& packet) {
    const TPacketTable table = TDataPacketReader::Read(packet);
    std::string out;
    for (std::size_t r = 0; r < table.RowCount(); ++r) {
        for (std::size_t c = 0; c < table.ColumnCount(); ++c) {
            if (table.IsNull(c, r))
                out += "null";
            else if (table.Column(c).Kind == TFieldKind::String)
                out += table.String(c, r);
            else if (table.Column(c).Kind == TFieldKind::Float)
                out += std::to_string(table.Float(c, r));
            else
                out += std::to_string(table.DateTime(c, r).UnixMilliseconds());
            out += '|';
        }
        out += '\n';
    }
    return out;
}

}  // namespace

// Our client takes a long list in row groups, sent while the query steps:
// the same notes as the packet made whole; a failure midway, after groups
// have gone, is an error reply on a connection that goes on.
TEST_P(ServerOverWireTest, ALongListStreamsInRowGroupsAsTheWholeListReads) {
    // Notes 3 to 6999 join the two from SetUp, 6,999 in all: three groups of 2,048 make 6,144, and
    // the remaining 855 come with the reply as the fourth piece.
    Import(VariedNotes("01", "100", 3, 7000));
    auto c = Connect("ana", "ana's secret");
    const TDataPacket streamed = c->AppServer().Call("getPendencias", {"01", "100"}).AsDataPacket();
    EXPECT_EQ(streamed.Pieces().size(), 4u);  // three groups of 2,048 ahead of the reply
    EXPECT_EQ(streamed.Bytes().substr(4, 2), std::string_view("\x02\x00", 2));
    // Calls the module directly, with no socket between, to get the packet made in one piece as
    // the reference.
    const TDataPacket whole = rdm->Invoke(TOperator{"ana", true, true}, "getPendencias", {"01", "100"}).AsDataPacket();
    EXPECT_EQ(Cells(streamed), Cells(whole));

    // A date no packet can carry, past the schema's CHECK.
    if (OnPostgres())
        Raw().Execute("ALTER TABLE received_notes DROP CONSTRAINT received_notes_issued_at_check");
    else
        Raw().Execute("PRAGMA ignore_check_constraints = ON");
    Raw().Run("UPDATE received_notes SET issued_at = 253402300800000 WHERE access_key = ?1", Key(6000));
    const Variant broken = c->AppServer().Call("getPendencias", {"01", "100"});
    ASSERT_TRUE(broken.IsError());
    EXPECT_NE(broken.ErrorText().find("Erro interno"), std::string::npos) << broken.ErrorText();
    // Made on the same connection, this call would misread its answer if anything of the broken
    // list were left in the stream.
    EXPECT_TRUE(c->AppServer().Call("getAbreTela", {"ana"}).AsBoolean());
}

TEST_P(ServerOverWireTest, AWrongPasswordGetsNoSession) {
    auto c = Connect("ana", "not ana's");
    // Open throws even though Connect turns exceptions off for calls, so a failed login cannot
    // pass unnoticed.
    EXPECT_THROW(c->Open(), Exception);
    EXPECT_FALSE(c->Connected());
}

// A NUL in a quoted argument must not end the reply's text there, nor may a
// line break or another control character pass as it is.
TEST_P(ServerOverWireTest, ErrorTextsQuoteArgumentsWhole) {
    using namespace std::string_literals;
    // The s suffix keeps the text after the NUL, where a plain literal would end. The expected
    // texts hold the escape spelled out, a backslash followed by x00 or x0A, and what follows it
    // in the argument must still be there.
    const struct {
        std::string Method;
        std::vector<Variant> Args;
        std::string Error;
    } cases[] = {
        {"get\0Pendencias"s, {}, "O método 'get\\x00Pendencias' não existe em " + std::string(rdm->Name())},
        {"getAbreTela", {Variant("bia\0ana"s)}, "(operador), 'bia\\x00ana', contém um caractere nulo"},
        {"SetConclusao",
         {Variant("0\n"s), Variant("100"), Date(2026, 1, 10), Variant("ana")},
         "A empresa '0\\x0A' não está cadastrada"},
    };
    // One connection serves all the rows, so each refusal must also leave it usable for the next.
    auto c = Connect("ana", "ana's secret");
    for (const auto& test : cases) {
        const Variant refused = c->AppServer().Call(test.Method, test.Args);
        ASSERT_TRUE(refused.IsError()) << test.Error;
        EXPECT_NE(refused.ErrorText().find(test.Error), std::string::npos) << refused.ErrorText();
    }
}
