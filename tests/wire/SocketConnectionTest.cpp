// TSocketConnection against the front end with a fake server object, and
// against servers that refuse, hang or vanish.
#include <gtest/gtest.h>

#include <asio/error.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <limits>

#include "ErrorOf.h"
#include "WireFakes.h"
#include "component/TClassInfoBuilder.h"
#include "component/WaitPump.h"
#include "layout/TLayoutReader.h"
#include "net/ConnectionMessages.h"
#include "net/ESocketError.h"

namespace {

using namespace std::chrono_literals;
using protocol::kRdmPendenciasGuid;
using protocol::kRdmPendenciasName;

// A listening socket that never accepts, with its queue already full, so
// that a further connect waits; and a port that nobody listens on.
class TDeafListener {
public:
    // Binds to port 0, as the address is zeroed and no port is filled in, so that the kernel picks
    // a free one and tests running side by side do not collide.
    TDeafListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 0);
        // The length goes in as the room available and comes back as the size written, so it has
        // to be set before the call.
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        // The port the kernel chose, turned from network to host byte order.
        port_ = ntohs(address.sin_port);
    }
    // Closing the socket also gives the port up, which UnusedPort relies on.
    ~TDeafListener() { ::close(fd_); }
    std::uint16_t Port() const { return port_; }

private:
    int fd_;
    std::uint16_t port_;
};

// The port is read while probe still holds it, and probe is closed on the way out. A connect there
// is then refused at once, unlike one to a live TDeafListener, which waits.
std::uint16_t UnusedPort() {
    TDeafListener probe;
    return probe.Port();  // closed again when probe goes
}

}  // namespace

// A wrong password and an unknown login must give the same text, so the refusal does not tell
// which of the two was wrong. S3CRET against s3cret also shows that the case of a password counts.
TEST(TSocketConnection, RefusedHandshakesSayWhyAndLeaveItClosed) {
    TServerThread server;
    const std::string name(kRdmPendenciasName), guid(kRdmPendenciasGuid);
    struct Case {
        const char* Name;
        std::string ServerName, Guid, Login, Password, Message;
    } cases[] = {
        {"other object", "XNR47300.rdmOutro", guid, "ana", "s3cret",
         "recusou a conexão: O objeto servidor \"XNR47300.rdmOutro\" não existe neste servidor de aplicação."},
        {"other GUID", name, "{00000000-0000-0000-0000-000000000000}", "ana", "s3cret",
         "O GUID \"{00000000-0000-0000-0000-000000000000}\" não é o do objeto servidor \"" + name + "\"."},
        {"wrong password", name, guid, "ana", "S3CRET", "Login ou senha recusados."},
        {"unknown login", name, guid, "zeca", "s3cret", "Login ou senha recusados."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto connection = ConnectionTo(server.Port(), c.Login, c.Password);
        connection->SetServerName(c.ServerName);
        connection->SetServerGUID(c.Guid);
        const std::string refusal = ErrorOf<ESocketError>([&] { connection->Open(); });
        EXPECT_TRUE(Contains(refusal, c.Message)) << "refusal: " << refusal;
        // The message must name the host and port as well as the server's reason.
        EXPECT_TRUE(Contains(refusal, "127.0.0.1:" + std::to_string(server.Port()))) << refusal;
        EXPECT_FALSE(connection->Connected());
    }
    // The GUID's hex digits may come in either case.
    auto lower = ConnectionTo(server.Port());
    std::string lowerGuid = guid;
    // The cast to unsigned char is needed because tolower is undefined for negative values.
    // Digits, hyphens and braces pass through unchanged.
    for (char& c : lowerGuid) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    lower->SetServerGUID(lowerGuid);
    lower->Open();
    EXPECT_TRUE(lower->Connected());
}

// Sends a value of each kind through echo and expects an equal one back, so packing and unpacking
// are checked in both directions.
TEST(TSocketConnection, CallsRunAsTheLoggedInOperatorWithEveryKindOfValue) {
    TServerThread server;
    auto connection = ConnectionTo(server.Port(), "rui", "pw");
    // Logged in as rui and not as ana, the helper's default, so the answer shows that the login
    // given is the one used.
    EXPECT_EQ(connection->AppServer().Call("whoami", {}), Variant("rui"));
    // Values that a careless encoding would spoil: the smallest 64-bit integer, a fraction with no
    // exact binary form, accented text, a time to the millisecond and an empty list inside a list.
    // The packet's length of 8 is given because its first byte is a NUL, which would otherwise end
    // the string.
    const Variant values[] = {
        Variant(),
        Variant(true),
        Variant(std::numeric_limits<std::int64_t>::min()),
        Variant(0.1),
        Variant(std::string("Pendências de Manifestação")),
        Variant(TDateTime::Encode({2026, 12, 18, 23, 59, 59, 999})),
        Variant(TDataPacket(std::string("\0packet\xFF", 8))),
        Variant(std::vector<Variant>{Variant("01"), Variant(std::vector<Variant>{})}),
    };
    for (const Variant& value : values) {
        SCOPED_TRACE(Variant::KindName(value.Kind()));
        EXPECT_EQ(connection->AppServer().Call("echo", {value}), value);
    }
    // With one argument echo gives the bare value back, with two a list of both, which shows that
    // the arguments keep their number and order.
    EXPECT_EQ(connection->AppServer().Call("echo", {Variant("01"), Variant("123")}),
              Variant(std::vector<Variant>{Variant("01"), Variant("123")}));
}

// Runs each failing method twice on the same connection, first with the error as a value and then
// raised. The flag may therefore change between calls without opening again.
TEST(TSocketConnection, ErrorRepliesFollowThrowException) {
    TServerThread server;
    struct Case {
        const char* Method;
        const char* Message;
    } cases[] = {
        {"fail", "no closing for company 01"},
        {"errorValue", "refused as a value"},
        {"crash", "Erro interno do servidor de aplicação ao executar \"crash\"; o log do servidor tem os detalhes."},
        {"badText", "Erro interno do servidor de aplicação ao executar \"badText\""},
    };
    auto connection = ConnectionTo(server.Port());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Method);
        connection->SetThrowException(false);
        const Variant reply = connection->AppServer().Call(c.Method, {});
        ASSERT_TRUE(reply.IsError());
        EXPECT_TRUE(Contains(reply.ErrorText(), c.Message)) << reply.ErrorText();
        // Reading an error value as some other type raises the server's text, so a caller who
        // forgets to check IsError still learns the reason.
        EXPECT_EQ(ErrorOf([&] { reply.AsBoolean(); }), reply.ErrorText());

        connection->SetThrowException(true);
        const std::string raised = ErrorOf([&] { connection->AppServer().Call(c.Method, {}); });
        EXPECT_TRUE(Contains(raised, c.Message)) << raised;
        EXPECT_TRUE(connection->Connected());  // an error reply leaves the connection as it was
    }
    // ThrowException is still true from the last pass of the loop, so the error is raised and its
    // text can be searched. The inner cause of the crash must not reach the client.
    EXPECT_FALSE(Contains(ErrorOf([&] { connection->AppServer().Call("crash", {}); }), "disk on fire"));
}

// The answer is yes just for the right operator, right and password together. The refusals change
// one thing at a time: the password, the right, then the operator, who gives the password he
// logged in with.
TEST(TSocketConnection, AuthorizeAsksTheServerAboutTheOperatorsRight) {
    TServerThread server;
    auto ana = ConnectionTo(server.Port());
    EXPECT_TRUE(ana->Authorize("OP_DEVE_AUTENTICADA", "s3cret"));
    EXPECT_FALSE(ana->Authorize("OP_DEVE_AUTENTICADA", "wrong"));
    EXPECT_FALSE(ana->Authorize("OP_OUTRA", "s3cret"));
    auto rui = ConnectionTo(server.Port(), "rui", "pw");
    EXPECT_FALSE(rui->Authorize("OP_DEVE_AUTENTICADA", "pw"));
}

TEST(TSocketConnection, OpensOnDemandRunningBeforeConnectEachTime) {
    TServerThread server;
    TSocketConnection connection;
    int opened = 0;
    // Host, port and trust are set nowhere else in this test, so a connect can succeed only if the
    // handler runs before they are used.
    connection.BeforeConnect = [&](TObject* sender) {
        EXPECT_EQ(sender, &connection);
        ++opened;
        connection.SetHost("127.0.0.1");
        connection.SetPort(server.Port());
        connection.SetServerTrust(TServerTrust::Plain());
    };
    connection.SetServerName(std::string(kRdmPendenciasName));
    connection.SetServerGUID(std::string(kRdmPendenciasGuid));
    connection.SetLogin("ana");
    connection.SetPassword("s3cret");
    connection.SetConnected(true);
    EXPECT_TRUE(connection.Connected());
    connection.SetConnected(false);
    EXPECT_FALSE(connection.Connected());
    connection.Close();  // closing a closed connection does nothing
    EXPECT_EQ(connection.AppServer().Call("whoami", {}), Variant("ana"));
    EXPECT_TRUE(connection.Connected());
    // One run for SetConnected(true) and one for the call that opened again. Closing, even twice,
    // does not run the handler.
    EXPECT_EQ(opened, 2);
}

TEST(TSocketConnection, ReopensAConnectionTheServerClosedWhileIdle) {
    server::TRpcServerConfig config = TestConfig();
    // Short, so that the server drops the idle connection while the test waits.
    config.IdleTimeout = 100ms;
    TServerThread server(config);
    auto connection = ConnectionTo(server.Port());
    connection->Open();
    // Makes sure that the connection was counted first; otherwise the wait for 0 below could pass
    // without anything having been closed.
    ASSERT_EQ(server.OpenConnections(), 1u);
    ASSERT_TRUE(Eventually([&] { return server.OpenConnections() == 0; })) << "the server kept the idle connection";
    // The client has not been told of the closing. The call must notice it and open again without
    // an error reaching the caller.
    EXPECT_EQ(connection->AppServer().Call("whoami", {}), Variant("ana"));
}

// Three ways to get no answer: the port refuses, the connect is never taken up, or the reply takes
// too long. Each must raise its own message and leave the connection closed.
TEST(TSocketConnection, TransportFailuresRaiseClearErrorsWithinTheirLimits) {
    TServerThread server;
    TDeafListener deaf;
    // Fill the deaf listener's queue, so the connection under test must wait.
    std::vector<std::unique_ptr<TSocketConnection>> fillers;
    // How a filler fails does not matter: one may get into the queue and wait for an answer that
    // never comes, another may not connect at all. The limits of 100 ms keep both short.
    for (int i = 0; i < 3; ++i) {
        auto filler = ConnectionTo(deaf.Port());
        filler->SetConnectTimeout(100);
        filler->SetReplyTimeout(100);
        ErrorOf([&] { filler->Open(); });
        fillers.push_back(std::move(filler));
    }
    const std::uint16_t unused = UnusedPort();
    struct Case {
        const char* Name;
        std::uint16_t Port;
        const char* Method;
        // The message is checked in pieces because the port, which changes from run to run, stands
        // between them.
        std::vector<const char*> Parts;
    } cases[] = {
        {"nobody listens",
         unused,
         "whoami",
         {"Não foi possível conectar ao servidor de aplicação em 127.0.0.1:",
          ": a conexão foi recusada. Verifique se "
          "o servidor de aplicação está em execução"}},
        {"never accepted",
         deaf.Port(),
         "whoami",
         {"O servidor de aplicação em 127.0.0.1:", "não aceitou a conexão em 300 ms."}},
        {"reply too slow", server.Port(), "sleep", {"não respondeu a sleep em 300 ms."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto connection = ConnectionTo(c.Port);
        connection->SetConnectTimeout(300);
        connection->SetReplyTimeout(300);
        connection->SetThrowException(false);  // transport failures raise all the same
        const auto start = std::chrono::steady_clock::now();
        // The argument matters to sleep alone: 800 ms of work against a limit of 300 ms, so the
        // client must give up before the reply exists.
        const std::string raised = ErrorOf([&] { connection->AppServer().Call(c.Method, {Variant(800)}); });
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1200ms);
        for (const char* part : c.Parts) EXPECT_TRUE(Contains(raised, part)) << raised;
        EXPECT_FALSE(connection->Connected());
    }
    // The slow call's connection was dropped; a new call opens a fresh one.
    auto connection = ConnectionTo(server.Port());
    connection->SetReplyTimeout(300);
    // Times out on purpose, 600 ms against 300, and the error is dropped. The next call must get
    // its own answer and not the late reply to sleep.
    ErrorOf([&] { connection->AppServer().Call("sleep", {Variant(600)}); });
    EXPECT_EQ(connection->AppServer().Call("whoami", {}), Variant("ana"));
}

TEST(TSocketConnection, AServerThatVanishesMidCallOrMidStreamGivesAnError) {
    // The server goes away either before any of the reply or after a part of it; the caller must
    // see the same error both times.
    for (const bool afterAPart : {false, true}) {
        SCOPED_TRACE(afterAPart);
        TVanishingServer server(afterAPart);
        auto connection = ConnectionTo(server.Port());
        const std::string raised = ErrorOf([&] {
            connection->AppServer().Call("getPendencias", {Variant("01"), Variant("1")});
        });
        EXPECT_TRUE(Contains(raised, "A conexão com o servidor de aplicação em 127.0.0.1:" +
                                         std::to_string(server.Port()) + " caiu durante getPendencias: "))
            << raised;
        EXPECT_FALSE(connection->Connected());
    }
}

TEST(TSocketConnection, RefusesRepliesOverItsLimit) {
    TServerThread server;
    auto connection = ConnectionTo(server.Port());
    // The packet sent below is 2000 bytes, twice the limit, so the reply is over it whatever the
    // framing adds.
    connection->SetMaxReplyBytes(1000);
    const std::string raised =
        ErrorOf([&] { connection->AppServer().Call("echo", {Variant(TDataPacket(std::string(2000, 'x')))}); });
    EXPECT_TRUE(Contains(raised, "não pôde ser lida (a resposta passa de 1000 bytes)")) << raised;
    // Refusing the reply also ends the connection, so the next call has to open a new one.
    EXPECT_FALSE(connection->Connected());
}

TEST(TSocketConnection, PumpsWhileWaitingAndRefusesACallFromThePump) {
    TServerThread server;
    auto connection = ConnectionTo(server.Port());
    // Opened beforehand, so that the pump's runs counted below belong to the call and not to
    // connecting.
    connection->Open();
    int pumped = 0;
    std::string nested;
    SetWaitPump([&] {
        // Calls from the first run only. ErrorOf catches the refusal inside the pump, so it does
        // not break off the outer call that is still waiting.
        if (++pumped == 1) nested = ErrorOf([&] { connection->AppServer().Call("whoami", {}); });
    });
    connection->AppServer().Call("sleep", {Variant(200)});
    // The pump is set for the whole program and holds references to this test's locals, so it must
    // be taken out before they go.
    SetWaitPump(nullptr);
    // A wait of 200 ms has room for about 6 runs; asking for 3 leaves slack for a slow machine.
    EXPECT_GE(pumped, 3);  // about every 30 ms
    EXPECT_TRUE(Contains(nested, "outra chamada ao servidor de aplicação ainda aguarda resposta")) << nested;
}

// A modal window opened from the pump runs its loop there: a reply that came
// meanwhile was not late, however long the window stayed open.
TEST(TSocketConnection, TheTimeThePumpRunsIsNotCountedAgainstTheReply) {
    TServerThread server;
    auto connection = ConnectionTo(server.Port());
    connection->SetReplyTimeout(300);
    connection->Open();
    int pumped = 0;
    // The first run holds the thread for 700 ms, while the reply is ready after about 100 ms and
    // the limit is 300 ms. Were the pump's time counted, the call would fail.
    SetWaitPump([&] {
        if (++pumped == 1) std::this_thread::sleep_for(700ms);
    });
    Variant reply;
    const std::string error = ErrorOf([&] { reply = connection->AppServer().Call("sleep", {Variant(100)}); });
    SetWaitPump(nullptr);
    // ErrorOf gives an empty string when nothing was raised.
    EXPECT_EQ(error, "");
    EXPECT_EQ(reply, Variant(true));
    EXPECT_GE(pumped, 1);
}

// Even clients log in as rui and odd ones as ana, all on one server, so a reply or an identity
// that strays to another connection shows up as a mismatch.
TEST(TSocketConnection, ManyClientsAtOnce) {
    TServerThread server;
    std::atomic<int> good{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 16; ++i)
        clients.emplace_back([&, i] {
            auto connection = ConnectionTo(server.Port(), i % 2 ? "ana" : "rui", i % 2 ? "s3cret" : "pw");
            // The value sent is unlike any other in the test, as call stays below 1000: client 3
            // sends 3007 on its call 7. A round counts as good only if both the echo and the
            // operator are right.
            for (int call = 0; call < 50; ++call)
                if (connection->AppServer().Call("echo", {Variant(i * 1000 + call)}) == Variant(i * 1000 + call) &&
                    connection->AppServer().Call("whoami", {}) == Variant(i % 2 ? "ana" : "rui"))
                    ++good;
        });
    for (std::thread& client : clients) client.join();
    EXPECT_EQ(good, 16 * 50);
}

namespace {

// A form with just enough in it to show that a layout can create a connection, set its properties
// and bind its event.
class TConnectionForm : public TComponent {
    PM_DECLARE_CLASSINFO
public:
    using TComponent::TComponent;
    void netBeforeConnect(TObject*) { ++BeforeConnectRuns; }
    // Null until the layout is read, which fills it through the field registered as "net".
    TSocketConnection* net = nullptr;
    int BeforeConnectRuns = 0;
};

// The names in this text must match those registered in StaticClassInfo below: the class, the
// field net and the handler netBeforeConnect. The test compares the values with what the
// connection reports.
constexpr std::string_view ConnectionFormLayout = R"(object frmConnection: TConnectionForm
  object net: TSocketConnection
    Host = '127.0.0.1'
    Port = 1
    ServerName = 'XNR47300.rdmPendencias'
    ServerGUID = '{14B2C613-5177-472B-9361-6E1603D10E83}'
    ThrowException = False
    ConnectTimeout = 1500
    ReplyTimeout = 2500
    BeforeConnect = netBeforeConnect
  end
end
)";

const TClassInfo& TConnectionForm::StaticClassInfo() {
    // A local static is built once, at the first call, and the reference returned stays good until
    // the program ends.
    static const TClassInfo info = TClassInfoBuilder<TConnectionForm>("TConnectionForm", &TComponent::StaticClassInfo())
                                       .Handler("netBeforeConnect", &TConnectionForm::netBeforeConnect)
                                       .Field("net", &TConnectionForm::net)
                                       .Layout("connection.layout", ConnectionFormLayout)
                                       .Build();
    return info;
}

}  // namespace

TEST(TSocketConnection, IsSetUpByALayout) {
    TConnectionForm form;
    ReadFormLayouts(form);
    // Stops the test if the field was not filled, as the lines after it go through the pointer.
    ASSERT_NE(form.net, nullptr);
    EXPECT_EQ(form.net->Host(), "127.0.0.1");
    EXPECT_EQ(form.net->Port(), 1);
    EXPECT_EQ(form.net->ServerName(), kRdmPendenciasName);
    EXPECT_EQ(form.net->ServerGUID(), kRdmPendenciasGuid);
    EXPECT_FALSE(form.net->ThrowException());
    EXPECT_EQ(form.net->ConnectTimeout(), 1500);
    EXPECT_EQ(form.net->ReplyTimeout(), 2500);
    ErrorOf([&] { form.net->Open(); });  // nothing listens on port 1
    // The handler runs before the connect is tried, so it has run once although the connect
    // failed.
    EXPECT_EQ(form.BeforeConnectRuns, 1);
}

// VerifyLogin returns false only when a server has refused the login. If no server can be reached
// it raises, so that a network fault is not shown as a wrong password.
TEST(TSocketConnection, VerifyLoginTellsARefusalFromAnUnreachableServer) {
    TServerThread server;
    struct Case {
        const char* Name;
        const char* Login;
        const char* Password;
        bool Known;
    } cases[] = {
        {"right password", "ana", "s3cret", true},
        {"wrong password", "ana", "S3CRET", false},
        {"unknown login", "zeca", "s3cret", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto connection = ConnectionTo(server.Port(), c.Login, c.Password);
        int beforeConnect = 0;
        connection->BeforeConnect = [&](TObject*) { ++beforeConnect; };
        EXPECT_EQ(connection->VerifyLogin(), c.Known);
        // The check runs BeforeConnect as Open does, so a handler that fills in the host serves
        // both.
        EXPECT_EQ(beforeConnect, 1);
        EXPECT_FALSE(connection->Connected()) << "the check opens no connection of its own";
    }
    // An open connection is left as it was.
    auto open = ConnectionTo(server.Port());
    open->Open();
    EXPECT_TRUE(open->VerifyLogin());
    EXPECT_TRUE(open->Connected());
    // Still answered as ana after the check, so the open connection remains usable and not merely
    // marked as connected.
    EXPECT_EQ(open->AppServer().Call("whoami", {}), Variant("ana"));

    auto unreachable = ConnectionTo(UnusedPort());
    unreachable->SetConnectTimeout(300);
    try {
        unreachable->VerifyLogin();
        // Returning at all is a failure here, whether with true or with false.
        ADD_FAILURE() << "verified against nobody";
    } catch (const ESocketError& e) {
        EXPECT_TRUE(Contains(e.Message(), "Não foi possível conectar ao servidor de aplicação em 127.0.0.1:"))
            << e.Message();
    }
}

// A closing-day morning: the server's checks are all taken twice, then the
// login goes through. The person sees one login and no message; the window
// is pumped all along the pauses.
TEST(TSocketConnection, ALoginAnsweredBusyIsAskedAgainByItselfAfterAPause) {
    TServerThread server;
    int pumps = 0;
    SetWaitPump([&] { ++pumps; });
    // Both ways of logging in must do the waiting themselves, so they go through the same counts
    // and times.
    const struct {
        const char* Name;
        std::function<void(TSocketConnection&)> LogIn;
    } cases[] = {
        {"the login dialog's check", [](TSocketConnection& c) { EXPECT_TRUE(c.VerifyLogin()); }},
        {"opening the connection",
         [](TSocketConnection& c) {
             c.Open();
             EXPECT_EQ(c.AppServer().Call("whoami", {}), Variant("crowded"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Two refusals and then a pass make the 3 checks expected below. The counts are set again
        // for each case because the server is shared.
        server.Authenticator().crowdedRefusals = 2;
        server.Authenticator().crowdedChecks = 0;
        pumps = 0;
        auto connection = ConnectionTo(server.Port(), "crowded");
        const auto start = std::chrono::steady_clock::now();
        c.LogIn(*connection);
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(server.Authenticator().crowdedChecks, 3);
        EXPECT_GE(waited, 1500ms) << "half of 1 s, then half of 2 s at least";
        EXPECT_LT(waited, 6s);
        // The pauses last 1.5 s or more, so 20 runs means one about every 75 ms at the least:
        // often enough for a window to stay alive.
        EXPECT_GT(pumps, 20);
    }
    // Taken out before pumps goes, since the pump refers to it.
    SetWaitPump(nullptr);
}

// Known errors get a sentence of their own and a hint on what to check. An error without one, such
// as permission denied, falls back to quoting the system's message.
TEST(TSocketConnection, TheCommonSystemErrorsAreToldInTheUsersWords) {
    const struct {
        std::error_code Error;
        const char* What;
        const char* Check;
    } cases[] = {
        {asio::error::connection_refused, "a conexão foi recusada", "está em execução"},
        {asio::error::timed_out, "o tempo de espera se esgotou", "Verifique a rede"},
        {asio::error::host_unreachable, "a rede não alcança o servidor", "endereço do servidor"},
        {asio::error::network_unreachable, "a rede não alcança o servidor", "endereço do servidor"},
        {asio::error::connection_reset, "a conexão foi interrompida pelo outro lado", "Tente de novo"},
        {asio::error::host_not_found, "o nome servidor.exemplo não foi encontrado", "nome do servidor"},
        {asio::error::host_not_found_try_again, "o nome servidor.exemplo não foi encontrado", "nome do servidor"},
        {std::make_error_code(std::errc::permission_denied), "o sistema informou \"Permission denied\"",
         "Tente de novo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Error.message());
        // The host is passed in because the message for a name that was not found repeats it.
        const TSystemErrorText text = DescribeSystemError(c.Error, "servidor.exemplo");
        // The cause is compared whole, the advice by a fragment, so the wording around that
        // fragment may change without breaking the test.
        EXPECT_EQ(text.What, c.What);
        EXPECT_TRUE(Contains(text.Check, c.Check)) << text.Check;
    }
}
