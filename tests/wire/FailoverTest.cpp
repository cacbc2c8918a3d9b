// A connection on several servers (TServerList): it opens on the server in
// use, moves on when that one cannot be reached or is lost, never sends a
// call again, and says which servers it tried when none could be used.
#include <gtest/gtest.h>

#include <set>

#include "ErrorOf.h"
#include "UnusedPort.h"
#include "WireFakes.h"
#include "net/ESocketError.h"

namespace {

using namespace std::chrono_literals;

TServerAddress Loopback(std::uint16_t port) { return {"127.0.0.1", port}; }

// The order of the ports is the order of trying, as the list is not given TServerOrder::Random. It
// is returned shared so that several connections can follow one list.
std::shared_ptr<TServerList> ServersAt(std::vector<std::uint16_t> ports) {
    std::vector<TServerAddress> servers;
    for (const std::uint16_t port : ports) servers.push_back(Loopback(port));
    return std::make_shared<TServerList>(std::move(servers), TServerTrust::Plain());
}

// Returns the connection still closed: it opens with Open or with its first Call. The port 0 given
// to ConnectionTo is not one to dial; the server list supplies the address.
std::unique_ptr<TSocketConnection> ConnectionOn(const std::shared_ptr<TServerList>& servers, std::string login = "ana",
                                                std::string password = "s3cret") {
    auto connection = ConnectionTo(0, std::move(login), std::move(password));
    connection->SetHost("");  // the list's server in use takes its place
    connection->SetServers(servers);
    return connection;
}

}  // namespace

TEST(TServerList, MovesOnOnlyFromTheServerInUseAndWrapsAround) {
    TServerList servers({Loopback(1), Loopback(2), Loopback(3)}, TServerTrust::Plain());
    EXPECT_EQ(servers.Current(), Loopback(1));
    servers.Failed(1);  // a server the list is not on: nothing moves
    EXPECT_EQ(servers.InUse(), 0u);
    // Failed takes the index of the server that the caller lost. The first call moves the list
    // from 0 to 1; the second still names 0, no longer in use, and so cannot push it on to 2.
    servers.Failed(0);
    servers.Failed(0);  // a second connection noticing the same loss later
    EXPECT_EQ(servers.Current(), Loopback(2));
    servers.Failed(1);
    servers.Failed(2);
    EXPECT_EQ(servers.Current(), Loopback(1)) << "after the last, the first again";
    EXPECT_EQ(servers.Text(), "127.0.0.1:1, 127.0.0.1:2, 127.0.0.1:3");
    // The brackets keep the colon before the port apart from those within the IPv6 address.
    EXPECT_EQ((TServerAddress{"2001:db8::7", 2111}.Text()), "[2001:db8::7]:2111");
}

TEST(TServerList, RandomOrderShufflesOnceEachListItsOwnWay) {
    const std::vector<TServerAddress> listed{Loopback(1), Loopback(2), Loopback(3)};
    std::set<std::uint16_t> firsts;
    // Each of three servers comes first in 200 shuffles but with odds of 3 in 10^35.
    for (int i = 0; i < 200; ++i) {
        // The order is settled when the list is built, so each turn builds a new one. The
        // permutation check shows that shuffling loses and doubles no server, and firsts gathers
        // the ports that came out in front.
        const TServerList servers(listed, TServerTrust::Plain(), TServerOrder::Random);
        EXPECT_TRUE(std::is_permutation(servers.Servers().begin(), servers.Servers().end(), listed.begin()));
        firsts.insert(servers.Current().Port);
    }
    EXPECT_EQ(firsts.size(), 3u);
    EXPECT_EQ(TServerList(listed, TServerTrust::Plain()).Servers(), listed) << "listed: as given";
}

TEST(Failover, OpensOnTheFirstServerThatAnswersAndKeepsToIt) {
    TServerThread server;
    const auto servers = ServersAt({UnusedPort(), server.Port()});
    auto connection = ConnectionOn(servers);
    // The counts tell the paths apart. The unused port and the live server make 2, and opening
    // again after Close adds one. Had Close counted as a loss, the list would have wrapped to the
    // unused port and the total would be 4.
    int beforeConnect = 0;
    connection->BeforeConnect = [&](TObject*) { ++beforeConnect; };
    EXPECT_EQ(connection->AppServer().Call("whoami", {}), Variant("ana"));
    EXPECT_EQ(connection->Port(), server.Port());
    EXPECT_EQ(beforeConnect, 2) << "BeforeConnect runs for each server tried";
    connection->Close();
    EXPECT_EQ(connection->AppServer().Call("whoami", {}), Variant("ana"));
    EXPECT_EQ(beforeConnect, 3) << "closed by its owner, the server in use stays the one";
}

TEST(Failover, ACallInFlightFailsAndTheNextCallIsServedByTheNextServer) {
    TVanishingServer first;
    TServerThread second;
    const auto servers = ServersAt({first.Port(), second.Port()});
    auto connection = ConnectionOn(servers);
    const std::string raised = ErrorOf([&] { connection->AppServer().Call("SetConclusao", {Variant("01")}); });
    EXPECT_TRUE(Contains(raised, "A conexão com o servidor de aplicação em 127.0.0.1:" + std::to_string(first.Port()) +
                                     " caiu durante SetConclusao"))
        << raised;
    EXPECT_FALSE(connection->Connected()) << "the call is not sent again, here or elsewhere";

    // The closed connection is opened again by the call itself, now on the second server; the
    // caller does nothing for it.
    EXPECT_EQ(connection->AppServer().Call("whoami", {}), Variant("ana"));
    EXPECT_EQ(connection->Port(), second.Port());
}

// Busy changed nothing: the call is tried once more, on the same server.
// Unavailable: the call fails, is not sent again, and the next call goes to
// the next server.
TEST(Failover, ABusyDatabaseIsTriedOnceMoreAnUnavailableOneSendsTheNextCallOn) {
    TServerThread first, second;
    const auto servers = ServersAt({first.Port(), second.Port()});
    auto connection = ConnectionOn(servers);
    EXPECT_EQ(connection->AppServer().Call("busy", {Variant(1)}), Variant(2));
    const std::string twiceBusy = ErrorOf([&] { connection->AppServer().Call("busy", {Variant(10)}); });
    EXPECT_TRUE(Contains(twiceBusy, "Tente de novo em instantes")) << twiceBusy;
    // Two calls with two tries each make 4: the first was answered at its second try, the other
    // was busy both times and raised.
    EXPECT_EQ(first.Object().busyCalls, 4) << "one retry, no more";
    EXPECT_EQ(connection->Port(), first.Port());

    const std::string unavailable = ErrorOf([&] { connection->AppServer().Call("unavailable", {}); });
    EXPECT_TRUE(Contains(unavailable, "não está disponível")) << unavailable;
    // Unlike a busy answer, this one costs the connection, so the next Call has to open a new one,
    // and the list has moved on by then.
    EXPECT_FALSE(connection->Connected());
    EXPECT_EQ(connection->AppServer().Call("whoami", {}), Variant("ana"));
    EXPECT_EQ(connection->Port(), second.Port());
}

TEST(Failover, EveryConnectionOfTheDesktopFollowsTheListNoServerSkipped) {
    // Held by pointer so that it can be destroyed in mid-test, while both connections are open on
    // it.
    auto first = std::make_unique<TServerThread>();
    TServerThread second, third;
    const auto servers = ServersAt({first->Port(), second.Port(), third.Port()});
    auto connection = ConnectionOn(servers);
    auto other = ConnectionOn(servers);  // another screen of the same desktop
    connection->Open();
    other->Open();
    first.reset();  // while both are idle: each finds it gone before it sends
    EXPECT_EQ(connection->AppServer().Call("whoami", {}), Variant("ana"));
    EXPECT_EQ(connection->Port(), second.Port());
    // This connection still belongs to the first server and notices its loss after the list has
    // gone on to index 1. Were the loss counted again, the call would land on the third server.
    EXPECT_EQ(other->AppServer().Call("whoami", {}), Variant("ana"));
    EXPECT_EQ(other->Port(), second.Port()) << "the second loss of the same server moves the list no further";
}

TEST(Failover, WhenNoServerCanBeUsedTheErrorNamesEachOneTried) {
    const std::uint16_t a = UnusedPort(), b = UnusedPort();
    const auto servers = ServersAt({a, b});
    auto connection = ConnectionOn(servers);
    try {
        connection->Open();
        ADD_FAILURE() << "opened on nobody";
    } catch (const ESocketError& e) {
        const std::string text = e.Message();
        EXPECT_TRUE(Contains(text, "Nenhum dos 2 servidores de aplicação configurados pôde ser usado")) << text;
        // The colon after the port makes sure that the whole port is matched, since 5000 is also
        // the beginning of 50001.
        const auto at = [&](std::uint16_t port) { return text.find("127.0.0.1:" + std::to_string(port) + ":"); };
        EXPECT_NE(at(a), std::string::npos) << text;
        EXPECT_NE(at(b), std::string::npos) << text;
        EXPECT_LT(at(a), at(b)) << "in the order tried";
    }
    EXPECT_FALSE(connection->Connected());
    EXPECT_EQ(servers->InUse(), 0u) << "every server failed once: the list is round to the first";
}

TEST(Failover, AServerThatAnswersDecidesARefusedLoginIsNotTakenElsewhere) {
    TServerThread first, second;
    const auto servers = ServersAt({first.Port(), second.Port()});
    auto connection = ConnectionOn(servers, "ana", "wrong");
    const std::string raised = ErrorOf([&] { connection->Open(); });
    EXPECT_TRUE(Contains(raised, "O servidor de aplicação em 127.0.0.1:" + std::to_string(first.Port()) +
                                     " recusou a conexão: "))
        << raised;
    // Index 0 alone would not prove that the second server was left out, as two failures wrap
    // round to 0 as well. The message above does: it gives the first server's refusal instead of
    // the error for a list that ran out.
    EXPECT_EQ(servers->InUse(), 0u);
    EXPECT_FALSE(connection->Connected());
}

// A server that answers but cannot reach its database (504) does not
// decide the login: the next one is asked.
TEST(Failover, ALoginWhoseServerFindsItsStoreAwayIsTakenToTheNext) {
    TServerThread first, second;
    const auto servers = ServersAt({first.Port(), second.Port()});
    // The login "away" meets an unreachable store at both servers, so the list runs out and the
    // error collects an entry for each.
    auto connection = ConnectionOn(servers, "away", "any");
    const std::string raised = ErrorOf([&] { connection->Open(); });
    EXPECT_TRUE(Contains(raised, "Nenhum dos 2 servidores de aplicação configurados pôde ser usado")) << raised;
    const auto at = [&](std::uint16_t port) { return raised.find("127.0.0.1:" + std::to_string(port) + " recusou"); };
    EXPECT_NE(at(first.Port()), std::string::npos) << raised;
    EXPECT_NE(at(second.Port()), std::string::npos) << raised;
    EXPECT_TRUE(Contains(raised, "O banco de dados está fora do ar.")) << raised;
    EXPECT_FALSE(connection->Connected());
}

TEST(Failover, VerifyLoginAsksTheNextServerWhenTheOneInUseIsDown) {
    TServerThread server;
    const auto servers = ServersAt({UnusedPort(), server.Port()});
    // Each connection is a temporary, but the shared list remembers. This check moves it off the
    // unused port, so the next one starts at the live server, whose refusal of the password is an
    // answer and moves nothing.
    EXPECT_TRUE(ConnectionOn(servers)->VerifyLogin());
    EXPECT_FALSE(ConnectionOn(servers, "ana", "wrong")->VerifyLogin());
    EXPECT_EQ(servers->Current().Port, server.Port()) << "the login goes on where it was checked";
}
