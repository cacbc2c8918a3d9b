/*
 * Runs Autoriza end to end: a client connection logs in over plain TCP to an RPC server on a
 * thread of the test process, while a scripted user answers the password prompt and the dialogs.
 * The session singleton is the shared state: SignIn fills in the operator and the server list, and
 * the connection takes host and port from it just before connecting. On the server side a fake
 * authenticator decides and keeps a list of the authorizations asked for. A login is checked when
 * the connection opens, so a test that changes operator closes it first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TScriptedUser.h"
#include "UnusedPort.h"
#include "core/Exceptions.h"
#include "framework/Autoriza.h"
#include "framework/SessionRoutines.h"
#include "framework/TClientSession.h"
#include "framework/TNetConnection.h"
#include "protocol/RdmPendenciasContract.h"
#include "rpc/TRpcServer.h"

namespace {

const std::string kServerName(protocol::kRdmPendenciasName);
const std::string kServerGuid(protocol::kRdmPendenciasGuid);
const std::string kOperation = "OP_DEVE_AUTENTICADA";

// Operators "maria" (may conclude) and "joao" (may not), password "s3nha"
// for both; notes every re-authentication it is asked for.
class TFakeAuthenticator : public server::TAuthenticator {
public:
    // An empty result means a failed login. The two operators differ only in their last flag, the
    // right that Authorize looks at, so one password serves to test both a granted and a refused
    // operation.
    std::optional<server::TOperator> Authenticate(std::string_view login, std::string_view password) override {
        if (password != "s3nha") return std::nullopt;
        if (login == "maria") return server::TOperator{"maria", true, true};
        if (login == "joao") return server::TOperator{"joao", true, false};
        return std::nullopt;
    }
    // Notes the request before judging it, so refused requests are counted too. Password,
    // operation and the operator's right must all hold for a yes.
    bool Authorize(const server::TOperator& caller, std::string_view password, std::string_view operation) override {
        std::lock_guard lock(mutex);
        asked.push_back(caller.Login + " " + std::string(operation));
        return password == "s3nha" && operation == kOperation && caller.MayConclude;
    }
    std::vector<std::string> Asked() {
        // Returns a copy made under the lock, because the server runs on another thread and may
        // add to the list while a test reads it.
        std::lock_guard lock(mutex);
        return asked;
    }

private:
    std::mutex mutex;
    std::vector<std::string> asked;
};

class TSilentObject : public server::TServerObject {
public:
    std::string_view Name() const override { return kServerName; }
    std::string_view Guid() const override { return kServerGuid; }
    // Answers whatever method is called with the caller's login, which lets a test ask whom the
    // server takes it for.
    Variant Invoke(const server::TOperator& caller, std::string_view, const std::vector<Variant>&) override {
        return Variant(caller.Login);
    }
};

class AutorizaTest : public ::testing::Test {
protected:
    void SetUp() override {
        server::TRpcServerConfig config;
        config.PlainTcp = true;
        server =
            std::make_unique<server::TRpcServer>(config, authenticator, std::vector<server::TServerObject*>{&object});
        // The server object must exist before its thread starts, and SignIn comes after both
        // because it puts server->Port() into the session.
        serving = std::thread([this] { server->Run(); });
        SignIn("maria", "s3nha");
        connection.SetServerName(kServerName);
        connection.SetServerGUID(kServerGuid);
        connection.SetConnectTimeout(5000);
        connection.SetReplyTimeout(5000);
        // As a screen does: host and port from the session, each time it opens.
        connection.BeforeConnect = [this](TObject*) {
            connection.SetHost(WebURL());
            connection.SetPort(WebPort());
        };
    }
    void TearDown() override {
        connection.Close();
        // Stop makes Run return, and only then can the join finish. Destroying a std::thread that
        // is still joinable would end the whole process.
        server->Stop();
        serving.join();
        // The session outlives the fixture, so it is emptied to keep this login and port out of
        // the next test.
        TClientSession::Instance().Clear();
    }
    void SignIn(const std::string& login, const std::string& password) {
        TClientSession& session = TClientSession::Instance();
        session.SetLogin(login);
        session.SetPassword(password);
        session.SetServers(TServerList({{"127.0.0.1", server->Port()}}, TServerTrust::Plain()));
    }

    TFakeAuthenticator authenticator;
    TSilentObject object;
    std::unique_ptr<server::TRpcServer> server;
    std::thread serving;
    TNetConnection connection{nullptr};
    TScriptedUser user;
};

TEST_F(AutorizaTest, TheConnectionAuthenticatesAsTheSessionsOperator) {
    EXPECT_EQ(connection.AppServer().Call("quem", {}), Variant("maria"));
    // Without this Close the next call would go out on the connection that is already logged in as
    // the first operator.
    connection.Close();
    SignIn("joao", "s3nha");
    EXPECT_EQ(connection.AppServer().Call("quem", {}), Variant("joao"));
    connection.Close();
    SignIn("joao", "errada");
    EXPECT_THROW(connection.Open(), Exception);
    EXPECT_FALSE(connection.Connected());
}

TEST_F(AutorizaTest, TheRightPasswordOfAnOperatorWithTheRightAuthorizes) {
    user.EnterPassword("s3nha");
    // Nothing has opened the connection yet, so Autoriza has to log in as well as ask.
    EXPECT_TRUE(Autoriza(&connection, kOperation));
    EXPECT_EQ(authenticator.Asked(), std::vector<std::string>{"maria " + kOperation});
    auto prompts = user.Records(TScriptedRecord::TKind::PasswordPrompt);
    // An assertion rather than an expectation, because the next line indexes the first prompt.
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_NE(prompts[0]->Text.find("maria"), std::string::npos) << prompts[0]->Text;
    EXPECT_TRUE(user.DialogTexts().empty());
}

TEST_F(AutorizaTest, ARefusalShowsTheFrameworksMessageAndAnswersFalse) {
    struct {
        const char* login;
        const char* typed;
    } cases[] = {{"maria", "errada"}, {"maria", ""}, {"joao", "s3nha"}};
    // A wrong password, an empty one, and the right one typed by an operator without the right all
    // end in the same message, so the user is not told which it was.
    for (const auto& c : cases) {
        connection.Close();
        SignIn(c.login, "s3nha");
        user.ClearLog();
        user.EnterPassword(c.typed).AnswerDialog(mrOk, "Senha incorreta ou operação não autorizada.");
        EXPECT_FALSE(Autoriza(&connection, kOperation)) << c.login << " " << c.typed;
        user.VerifyDone();
    }
    // Three requests for three cases: an empty password is still sent to the server, unlike a
    // cancelled prompt.
    EXPECT_EQ(authenticator.Asked().size(), 3u);
}

TEST_F(AutorizaTest, ACancelledPromptSendsNothingAndAnswersFalse) {
    user.CancelPassword().AnswerDialog(mrOk, "Operação não autorizada: a senha não foi informada.");
    EXPECT_FALSE(Autoriza(&connection, kOperation));
    EXPECT_TRUE(authenticator.Asked().empty());
    // Still closed, which shows that the password is asked for before a connection is made.
    EXPECT_FALSE(connection.Connected());
    user.VerifyDone();
}

TEST_F(AutorizaTest, ATransportFailurePropagates) {
    TClientSession::Instance().SetServers(TServerList({{"127.0.0.1", UnusedPort()}}, TServerTrust::Plain()));
    user.EnterPassword("s3nha");
    // A server that can't be reached raises instead of answering false, so a caller can tell an
    // outage from a refusal.
    EXPECT_THROW(Autoriza(&connection, kOperation), Exception);
    EXPECT_TRUE(user.DialogTexts().empty());
}

TEST(Autoriza, WithoutAConnectionRaisesNamingTheOperation) {
    try {
        Autoriza(nullptr, kOperation);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find(kOperation), std::string::npos) << e.Message();
    }
}

}  // namespace
