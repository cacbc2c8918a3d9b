// Desktops on several real pendencias-server processes: the framework's
// connection, set up as a screen sets it, on the session's servers. The one
// in use is killed, and the next call is served by the other, which checks
// the login again; with every server down the error names each one; and a
// TCP load balancer (the HAProxy example of docs/server.md) in front of the
// servers lets a login through, naming the desktop in its PROXY header. Over plain TCP, and over TLS with each
// server its own certificate and the desktop pinning both.
//
// Both servers serve one PostgreSQL database (the test run's throw-away
// cluster), as several servers of a company do; without PostgreSQL the tests
// skip and say why.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "ErrorOf.h"
#include "TPostgresCluster.h"
#include "TServerProcess.h"
#include "TTestCertificate.h"
#include "UnusedPort.h"
#include "data/TDataPacketReader.h"
#include "framework/SessionRoutines.h"
#include "framework/TClientSession.h"
#include "framework/TNetConnection.h"
#include "net/ESocketError.h"
#include "protocol/RdmPendenciasContract.h"

namespace {

using namespace std::chrono_literals;

// The parameter of the fixture: its tests run once with each value.
enum class TTransport { PlainTcp, Tls };

// Raises the server's own text when the reply is an error value, so a failed call is reported as
// such and not as a packet that can't be read.
TPacketTable Table(const Variant& reply) {
    if (reply.IsError()) throw Exception(reply.ErrorText());
    return TDataPacketReader::Read(reply.AsDataPacket());
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search resumes one character after the last match, so overlapping matches count: "aa"
    // occurs twice in "aaa".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Gives the first executable match in PATH, then in the two system folders, which an ordinary
// user's PATH may leave out although daemons such as haproxy are installed there.
std::optional<std::filesystem::path> FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    // getenv gives null when PATH is unset, which must not reach std::string. The empty entry this
    // leaves at the front is skipped in the loop.
    std::stringstream folders(std::string(path ? path : "") + ":/usr/sbin:/sbin");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((std::filesystem::path(folder) / name).c_str(), X_OK) == 0)
            return std::filesystem::path(folder) / name;
    return std::nullopt;
}

// The servers trust the balancer, which connects to them from its own
// loopback address: the desktops connect to them from 127.0.0.1 directly.
constexpr const char* kBalancerSource = "127.0.0.2";

// The load balancer's example with its address and its servers the test's.
std::string BalancerExampleFor(std::uint16_t port, const std::vector<std::uint16_t>& servers) {
    std::ifstream in(PM_HAPROXY_EXAMPLE);
    std::string config;
    std::size_t named = 0;
    for (std::string line; std::getline(in, line);) {
        // For a blank line find_first_not_of gives npos, and substr would throw on it. Limiting it
        // to the line's size gives an empty text instead.
        const std::string text = line.substr(std::min(line.find_first_not_of(' '), line.size()));
        if (text.starts_with("bind "))
            line = "    bind 127.0.0.1:" + std::to_string(port);
        else if (text.starts_with("server ") && named < servers.size()) {
            // The whole line is replaced, so options the example had on it do not carry over. The
            // source address is the one the servers are started to accept as a proxy.
            line = "    server app" + std::to_string(named + 1) + " 127.0.0.1:" + std::to_string(servers[named]) +
                   " source " + kBalancerSource;
            ++named;
        }
        config += line + "\n";
    }
    // Also catches an example file that could not be opened: no line is read, so no server is
    // named.
    if (named != servers.size()) throw std::runtime_error(std::string(PM_HAPROXY_EXAMPLE) + " names too few servers");
    return config;
}

// Probes the port with one loopback connection, closed at once. If no socket can be made, connect
// fails on the bad descriptor and the answer is false.
bool Accepts(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool accepted = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return accepted;
}

// Gives each test a new database with two server processes on it, using the transport under test,
// and a session that lists both servers. LogIn may be called again to point the session elsewhere
// before the connection opens.
class FailoverProcessTest : public testing::TestWithParam<TTransport> {
protected:
    void SetUp() override {
        std::string whyNot;
        cluster_ = TestCluster(whyNot);
        // The skip leaves SetUp here and the test body does not run, but TearDown still does, so
        // it must cope with no servers and no database.
        if (!cluster_) GTEST_SKIP() << whyNot;
        database_ = cluster_->CreateDatabase();
        const std::string store = cluster_->Uri(database_);
        // Seeded once, before either server starts, since both work on this one store.
        SeedDemoStore(PM_SERVER_PATH, store);
        TServerTrust trust = TServerTrust::Plain();
        // Replaces the plain trust by the default one, to which the loop adds the fingerprint of
        // each server's certificate. Both are needed, because a failover may end at either server.
        if (GetParam() == TTransport::Tls) trust = {};
        for (const std::string name : {"a", "b"}) {
            TServeTransport transport;
            if (GetParam() == TTransport::Tls) {
                const TTestCertificate certificate = MakeSelfSignedCertificate(dir_.Path(), name);
                transport = {certificate.Certificate, certificate.PrivateKey};
                trust.PinnedSha256.push_back(certificate.Sha256);
            }
            servers_.push_back(std::make_unique<TServerProcess>(
                PM_SERVER_PATH, store, transport, TServeLaunch{{}, {"--trusted-proxy", kBalancerSource}}));
        }
        trust_ = trust;
        // The order counts: the tests expect the first server listed to be the one used first.
        LogIn({{"127.0.0.1", servers_[0]->Port()}, {"127.0.0.1", servers_[1]->Port()}});
    }
    void TearDown() override {
        connection_.Close();
        TClientSession::Instance().Clear();
        servers_.clear();  // before their database goes
        // The name is still empty when SetUp skipped, and then cluster_ is null too.
        if (!database_.empty()) cluster_->DropDatabase(database_);
    }

    // Only fills the session and connects nothing. The trust is kept from SetUp, so the pinned
    // certificates still match when the address is a TCP balancer that passes the servers' TLS
    // through.
    void LogIn(std::vector<TServerAddress> servers) {
        TClientSession& session = TClientSession::Instance();
        session.SetLogin(DemoLogin);
        session.SetPassword(DemoPassword);
        session.SetServers(TServerList(std::move(servers), trust_));
    }

    // The screen's connection: its layout's settings and its BeforeConnect.
    TNetConnection& Connection() {
        connection_.SetServerName(std::string(protocol::kRdmPendenciasName));
        connection_.SetServerGUID(std::string(protocol::kRdmPendenciasGuid));
        // Even with this off, a failure to reach the servers raises, as the test with every server
        // down relies on.
        connection_.SetThrowException(false);
        connection_.SetConnectTimeout(5000);
        connection_.BeforeConnect = [this](TObject*) {
            // Asked at connect time rather than once during set-up, so a later connect follows the
            // session to whichever server it then has in use.
            connection_.SetHost(WebURL());
            connection_.SetPort(WebPort());
        };
        return connection_;
    }

    // Any port other than the first server's counts as the second server, so the answer means
    // something only on a direct connection to one of the two.
    std::size_t ServerInUse() const { return servers_[0]->Port() == connection_.Port() ? 0 : 1; }

    TTempDir dir_{"pm-failover-"};
    const TPostgresCluster* cluster_ = nullptr;
    std::string database_;
    std::vector<std::unique_ptr<TServerProcess>> servers_;
    TServerTrust trust_;
    TNetConnection connection_{nullptr};
};

}  // namespace

TEST_P(FailoverProcessTest, TheNextCallAfterTheServerInUseIsKilledIsServedByTheOtherAfterItsLogin) {
    TNetConnection& connection = Connection();
    ASSERT_EQ(connection.AppServer().Call("getAbreTela", {Operador()}), Variant(true));
    const TPacketTable filter = Table(connection.AppServer().Call("getFiltroPendencia", {}));
    // Row 0 is read next, so an empty filter must end the test here.
    ASSERT_GT(filter.RowCount(), 0u);
    const std::string company(filter.String(*filter.FindColumn("CDEMPRESA"), 0)),
        ie(filter.String(*filter.FindColumn("CDINSCESTA"), 0));
    const TDateTime closing = filter.DateTime(*filter.FindColumn("DTFECHMANIF"), 0);
    ASSERT_EQ(ServerInUse(), 0u) << "the servers are tried in the order listed";

    // There is no Close or Open between the kill and the next call: the call itself has to notice
    // the loss, move to the other server and log in there.
    servers_[0]->Kill();
    TServerProcess& other = *servers_[1];
    // The company and the other key were read from the first server, yet they are valid here
    // because both servers share the database.
    const TPacketTable notes = Table(connection.AppServer().Call("getPendencias", {company, ie}));
    EXPECT_GT(notes.RowCount(), 0u);
    EXPECT_EQ(connection.Port(), other.Port());
    EXPECT_EQ(WebPort(), other.Port()) << "the session's server in use is the other one now";
    EXPECT_EQ(connection.AppServer().Call("SetConclusao", {company, ie, closing, Operador()}), Variant());
    // No rows are left after the conclusion, so the write made through the second server took
    // effect.
    EXPECT_EQ(Table(connection.AppServer().Call("getPendencias", {company, ie})).RowCount(), 0u);

    connection.Close();
    // The server is stopped before its log is counted, so that the log is complete.
    ASSERT_EQ(other.Stop(), 0);
    // Several calls went to this server but only one login, so the connection made by the failover
    // was kept for the later calls.
    EXPECT_EQ(Occurrences(other.Log(), "operator \"demo\" connected to"), 1u)
        << "the other server checked the login once, when the first was gone:\n"
        << other.Log();
}

TEST_P(FailoverProcessTest, WithEveryServerDownTheCallSaysWhichServersWereTried) {
    TNetConnection& connection = Connection();
    // Connecting first makes the failure show up in a call on a connection that was working, not
    // in a first connect.
    connection.Open();
    for (auto& server : servers_) server->Kill();
    std::string raised;
    try {
        connection.AppServer().Call("getFiltroPendencia", {});
        // Records the failure without leaving the test, so the checks below still run on the empty
        // text.
        ADD_FAILURE() << "served by nobody";
    } catch (const ESocketError& e) {
        raised = e.Message();
    }
    EXPECT_NE(raised.find("Nenhum dos 2 servidores de aplicação configurados pôde ser usado"), std::string::npos)
        << raised;
    for (const auto& server : servers_)
        EXPECT_NE(raised.find("127.0.0.1:" + std::to_string(server->Port())), std::string::npos) << raised;
    EXPECT_FALSE(connection.Connected());
}

TEST_P(FailoverProcessTest, TheLoadBalancerExampleLetsALoginThroughToAServer) {
    const auto haproxy = FindProgram("haproxy");
    if (!haproxy) GTEST_SKIP() << "haproxy is not installed (scripts/install-deps.sh installs it)";
    // The example is checked unchanged first, so a syntax error in it is not mistaken for a fault
    // of the adapted copy.
    TChildProcess check(haproxy->string(), {"-c", "-f", PM_HAPROXY_EXAMPLE});
    ASSERT_EQ(check.Wait(10s), 0) << PM_HAPROXY_EXAMPLE << " does not parse:\n" << check.Out() << check.Err();

    const std::uint16_t port = UnusedPort();
    const std::filesystem::path config = dir_.Path() / "haproxy.cfg";
    // The temporary stream is destroyed at the end of this statement, which writes out and closes
    // the file before haproxy reads it.
    std::ofstream(config) << BalancerExampleFor(port, {servers_[0]->Port(), servers_[1]->Port()});
    // With -db haproxy stays in the foreground, so the process started here is the one that
    // listens.
    TChildProcess balancer(haproxy->string(), {"-db", "-f", config.string()});
    // Start-up time varies, so the port is probed every 20 ms for up to ten seconds. The assertion
    // after the loop tells success from a timeout.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!Accepts(port) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(Accepts(port)) << "haproxy did not start listening:\n" << balancer.Out() << balancer.Err();

    // The session now lists the balancer alone, so a login can reach a server only through it.
    LogIn({{"127.0.0.1", port}});
    TNetConnection& connection = Connection();
    EXPECT_TRUE(connection.VerifyLogin());
    EXPECT_EQ(connection.AppServer().Call("getAbreTela", {Operador()}), Variant(true));
    connection.Close();
    // The balancer may have chosen either server, so both are stopped and their logs searched
    // together.
    for (auto& server : servers_) server->Stop();
    const std::string logs = servers_[0]->Log() + servers_[1]->Log();
    EXPECT_NE(logs.find(std::string(": proxies 127.0.0.1:")), std::string::npos)
        << "no server saw the desktop's own address:\n"
        << logs;
}

// The generator ends the test names with the transport instead of an index, and GoogleTest accepts
// only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Transports, FailoverProcessTest, testing::Values(TTransport::PlainTcp, TTransport::Tls),
                         [](const testing::TestParamInfo<TTransport>& info) {
                             return info.param == TTransport::Tls ? "Tls" : "PlainTcp";
                         });
