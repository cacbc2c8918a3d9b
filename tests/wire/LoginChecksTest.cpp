// The password checks' own threads and bounded queue, with an authenticator
// the test holds at a gate: who waits for whom, what a full queue answers,
// what the throttle refuses unchecked; and the front end serving open
// sessions while every check waits.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

#include "WireFakes.h"
#include "rpc/LoginTag.h"
#include "rpc/TLoginChecks.h"
#include "wire/RpcErrorCode.h"

using namespace std::chrono_literals;
using server::TCheckOutcome;
using server::TLoginChecks;
using server::TLoginChecksConfig;
using server::TPasswordCheck;

namespace {

// Holds every check until opened; records the logins in the order checked.
// The password "right" is everyone's.
class TGatedAuthenticator : public server::TAuthenticator {
public:
    // The login is recorded before the wait, so Checked() lists checks that have begun, whether or
    // not they have ended. The wait releases mutex_, which lets the test call AwaitChecks, Open
    // and Checked while a check is held here.
    std::optional<server::TOperator> Authenticate(std::string_view login, std::string_view password) override {
        std::unique_lock lock(mutex_);
        checked_.emplace_back(login);
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
        if (password != "right") return std::nullopt;
        return server::TOperator{std::string(login), true, true};
    }
    // Goes through the same gate and the same record, under the fixed login "authorize".
    bool Authorize(const server::TOperator&, std::string_view password, std::string_view) override {
        return Authenticate("authorize", password).has_value();
    }

    // Closing the gate stops the checks that come after; one already past the wait is not called
    // back.
    void Open(bool open) {
        const std::lock_guard lock(mutex_);
        open_ = open;
        changed_.notify_all();
    }
    // Waits until count checks have begun.
    void AwaitChecks(std::size_t count) {
        std::unique_lock lock(mutex_);
        // The condition is "at least count" over all checks since construction, so a test must
        // include those that ran before the gate closed. A failed ASSERT leaves only this method:
        // the calling test goes on, marked as failed.
        ASSERT_TRUE(changed_.wait_for(lock, 5s, [&] { return checked_.size() >= count; }));
    }
    std::vector<std::string> Checked() {
        const std::lock_guard lock(mutex_);
        return checked_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // Open at first, so a test can let a check fail for real before it closes the gate.
    bool open_ = true;
    std::vector<std::string> checked_;
};

TLoginChecksConfig OneThread(std::size_t queueLength) {
    TLoginChecksConfig config;
    // With a single thread one held check stops all the others, and the order in Checked() is the
    // order in which the queue was served.
    config.Threads = 1;
    config.QueueLength = queueLength;
    config.Pause = 0ms;
    return config;
}

// Submits a check; its outcome once decided.
std::future<TCheckOutcome> Submit(TLoginChecks& checks, const std::string& address, const std::string& login,
                                  const std::string& password = "wrong") {
    // Shared because the callback outlives this function, and a lambda that owned the move-only
    // promise itself could not be copied.
    auto promise = std::make_shared<std::promise<TCheckOutcome>>();
    std::future<TCheckOutcome> outcome = promise->get_future();
    // Each check must be answered once: a second set_value would throw, and a callback dropped
    // uncalled would show up as a broken promise in get().
    checks.Submit(TPasswordCheck{address, login, password, {}, {}},
                  [promise](TCheckOutcome decided) { promise->set_value(std::move(decided)); });
    return outcome;
}

TCheckOutcome Decided(std::future<TCheckOutcome>& outcome) {
    // Waiting leaves the result in the future; get() then takes it out, so each future can go
    // through here only once.
    EXPECT_EQ(outcome.wait_for(5s), std::future_status::ready);
    return outcome.get();
}

}  // namespace

TEST(TLoginChecks, CleanAddressesGoFirstAndAFullQueueTurnsAwayTheWorst) {
    // Declared before checks, so it is destroyed after the threads' owner that refers to it.
    TGatedAuthenticator auth;
    TLoginChecks checks(auth, OneThread(2));
    auto failed = Submit(checks, "10.0.0.66", "guess");
    EXPECT_EQ(Decided(failed).Kind, TCheckOutcome::TKind::Refused);

    auth.Open(false);
    auto running = Submit(checks, "10.0.0.1", "running");
    // The two are "guess" and "running". Until "running" has left the queue for the thread it
    // would take one of the two places, and the guesses below would meet a full queue one check
    // early.
    auth.AwaitChecks(2);
    auto firstGuess = Submit(checks, "10.0.0.66", "first guess");
    auto secondGuess = Submit(checks, "10.0.0.66", "second guess");
    auto clean = Submit(checks, "10.0.0.2", "clean", "right");     // the queue is full: the latest guess goes
    auto thirdGuess = Submit(checks, "10.0.0.66", "third guess");  // no worse than the others: turned away
    // Both answers are read while the gate is still closed, so being turned away does not depend
    // on the running check coming to an end.
    for (auto* busy : {&secondGuess, &thirdGuess}) {
        const TCheckOutcome outcome = Decided(*busy);
        EXPECT_EQ(outcome.Kind, TCheckOutcome::TKind::Deferred);
        EXPECT_EQ(outcome.Text,
                  "O servidor de aplicação está ocupado verificando outros logins. Tente de novo em alguns segundos.");
    }
    auth.Open(true);
    EXPECT_EQ(Decided(clean).Kind, TCheckOutcome::TKind::Accepted);
    EXPECT_EQ(Decided(firstGuess).Kind, TCheckOutcome::TKind::Refused);
    // "clean" was submitted after "first guess" and is checked before it. The second and third
    // guesses never reach the authenticator.
    EXPECT_EQ(auth.Checked(), (std::vector<std::string>{"guess", "running", "clean", "first guess"}));
}

// A real user at her own machine is checked before everyone that waited
// longer, even while guesses at her login came from elsewhere.
TEST(TLoginChecks, ALoginFromWhereItSucceededBeforeGoesFirst) {
    TGatedAuthenticator auth;
    TLoginChecks checks(auth, OneThread(8));
    auto before = Submit(checks, "10.0.0.7", "ana", "right");
    EXPECT_EQ(Decided(before).Kind, TCheckOutcome::TKind::Accepted);
    auto guess = Submit(checks, "10.0.0.66", "ana");
    EXPECT_EQ(Decided(guess).Kind, TCheckOutcome::TKind::Refused);

    auth.Open(false);
    auto running = Submit(checks, "10.0.0.1", "running");
    auth.AwaitChecks(3);
    auto clean = Submit(checks, "10.0.0.2", "bia", "right");
    auto fromElsewhere = Submit(checks, "10.0.0.3", "ana");
    auto own = Submit(checks, "10.0.0.7", "ana", "right");
    auth.Open(true);
    for (auto* outcome : {&running, &clean, &fromElsewhere, &own}) Decided(*outcome);
    EXPECT_EQ(auth.Checked(), (std::vector<std::string>{"ana", "ana", "running", "ana", "bia", "ana"}));
}

TEST(TLoginChecks, ACheckThatWaitsTooLongIsTurnedAway) {
    TGatedAuthenticator auth;
    TLoginChecksConfig config = OneThread(8);
    config.MaxWait = 100ms;
    TLoginChecks checks(auth, config);
    auth.Open(false);
    auto running = Submit(checks, "10.0.0.1", "running");
    auth.AwaitChecks(1);
    auto waiting = Submit(checks, "10.0.0.2", "waiting");
    // Twice MaxWait, with the only thread held by "running" all the while, so "waiting" is overdue
    // by the time the gate opens.
    std::this_thread::sleep_for(200ms);
    auth.Open(true);
    EXPECT_EQ(Decided(waiting).Kind, TCheckOutcome::TKind::Deferred);
    // The overdue check is dropped without a call to the authenticator, although the thread is
    // free again and the queue holds nothing else.
    EXPECT_EQ(auth.Checked(), std::vector<std::string>{"running"});
}

// Unknown or not, a throttled login gets the same notice, and no check.
TEST(TLoginChecks, ThrottledLoginsAreRefusedUnchecked) {
    TGatedAuthenticator auth;
    TLoginChecksConfig config = OneThread(8);
    // The very first failure already brings a wait, of 1 s; both attempts below must fall within
    // it.
    config.Throttle.FreeFailures = 1;
    TLoginChecks checks(auth, config);
    auto failed = Submit(checks, "10.0.0.66", "ana");
    EXPECT_EQ(Decided(failed).Kind, TCheckOutcome::TKind::Refused);
    // "nobody" has no failure of its own and is held back by the address alone. The password is
    // "right" for both, so a check that did run would show as Accepted.
    for (const char* login : {"ana", "nobody"}) {
        auto throttled = Submit(checks, "10.0.0.66", login, "right");
        const TCheckOutcome outcome = Decided(throttled);
        EXPECT_EQ(outcome.Kind, TCheckOutcome::TKind::Deferred) << login;
        EXPECT_EQ(outcome.Text, "Houve logins recusados demais vindos deste computador. Tente de novo em 1 s.")
            << login;
    }
    EXPECT_EQ(auth.Checked(), std::vector<std::string>{"ana"});
}

TEST(TRpcServer, ServesOpenSessionsWhileEveryPasswordCheckWaits) {
    TGatedAuthenticator auth;
    TFakeServerObject object;
    server::TRpcServerConfig config = TestConfig();
    config.LoginChecks.Threads = 1;
    server::TRpcServer server(config, auth, {&object});
    std::jthread serving([&] { server.Run(); });

    TRawClient open(server.Port());
    open.Handshake("ana", "right");
    auth.Open(false);
    TRawClient waiting(server.Port());
    waiting.Send(EncodeTextRequest(1, "$connect",
                                   {protocol::kRdmPendenciasName, protocol::kRdmPendenciasGuid, "bia", "right"}));
    auth.AwaitChecks(2);
    open.Send(EncodeTextRequest(2, "whoami", {}));
    const std::optional<TRpcResponse> reply = open.Receive();
    auth.Open(true);
    const std::optional<TRpcResponse> admitted = waiting.Receive();
    server.Stop();  // before any assertion, which would leave the serving thread to join forever
    ASSERT_TRUE(reply.has_value()) << "the open session was not served while the check waited";
    EXPECT_EQ(reply->Result, Variant("ana"));
    ASSERT_TRUE(admitted.has_value());
    EXPECT_EQ(admitted->Error, std::nullopt);
}

// Guesses that keep coming, each turned away as busy while a login is being
// checked, fill the caps on connections before their handshake many times
// over; they make room among themselves, and the login gets its answer.
TEST(TRpcServer, AFloodOfGuessesCannotCloseALoginBeingChecked) {
    TGatedAuthenticator auth;
    TFakeServerObject object;
    server::TRpcServerConfig config = TestConfig();
    config.PendingCaps = {4, 4};
    config.LoginChecks.Threads = 1;
    config.LoginChecks.QueueLength = 1;
    server::TRpcServer server(config, auth, {&object});
    std::jthread serving([&] { server.Run(); });

    auth.Open(false);
    TRawClient login(server.Port());
    login.Send(EncodeTextRequest(1, "$connect",
                                 {protocol::kRdmPendenciasName, protocol::kRdmPendenciasGuid, "bia", "right"}));
    auth.AwaitChecks(1);
    std::vector<std::unique_ptr<TRawClient>> guesses;
    bool eachRead = true;
    for (int i = 0; i < 16 && eachRead; ++i) {
        guesses.push_back(std::make_unique<TRawClient>(server.Port()));
        guesses.back()->Send(EncodeTextRequest(1, "$connect",
                                               {protocol::kRdmPendenciasName, protocol::kRdmPendenciasGuid, "bia",
                                                "guess " + std::to_string(i)}));
        // Each one read, and turned away (but the first, which the queue
        // takes), before the next comes.
        eachRead = Eventually([&] { return server.LoginsSubmitted() == guesses.size() + 1; });
    }
    auth.Open(true);
    const std::optional<TRpcResponse> admitted = login.Receive();
    server.Stop();
    ASSERT_TRUE(eachRead) << "guess " << guesses.size() - 1 << " was not dealt with";
    ASSERT_TRUE(admitted.has_value()) << "the login was closed to make room";
    EXPECT_EQ(admitted->Error, std::nullopt);
}

// A login whose check finds the operators' store away is told so with the
// store's code, which sends the desktop on to another server, and is no
// failure of the password.
TEST(TRpcServer, ALoginWhoseStoreIsAwayGetsTheStoresCode) {
    TServerThread server;
    TRawClient client(server.Port());
    client.Send(EncodeTextRequest(1, "$login", {"away", "any"}));
    const std::optional<TRpcResponse> reply = client.Receive();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->ErrorCode,
              std::optional<std::uint32_t>(static_cast<std::uint32_t>(TRpcErrorCode::StoreUnavailable)));
    EXPECT_EQ(reply->Error, "O banco de dados está fora do ar.");
    EXPECT_TRUE(client.ClosedWithin(2s));
}

// What a client sees of the throttle: the notice instead of the check, and
// the connection closed; the block in the log.
TEST(TRpcServer, AThrottledLoginGetsTheNoticeAndTheBlockIsLogged) {
    server::TRpcServerConfig config = TestConfig();
    config.LoginChecks.Throttle.FreeFailures = 1;
    config.LoginChecks.Throttle.BlockAfter = 2;
    config.LoginChecks.Throttle.BlockFor = 60s;
    testing::internal::CaptureStderr();
    std::vector<std::string> errors;
    {
        TServerThread server(config);
        for (const char* password : {"Wr0ngPassw0rd", "Wr0ngPassw0rd", "s3cret"}) {
            TRawClient client(server.Port());
            client.Send(EncodeTextRequest(1, "$login", {"ana", password}));
            const std::optional<TRpcResponse> reply = client.Receive();
            ASSERT_TRUE(reply.has_value());
            errors.push_back(reply->Error.value_or("accepted"));
            EXPECT_TRUE(client.ClosedWithin(2s));
            // Past the first failure's wait of 1 s; the second blocks.
            if (errors.size() == 1) std::this_thread::sleep_for(1100ms);
        }
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors[0], "Login ou senha recusados.");
    EXPECT_EQ(errors[1], "Login ou senha recusados.");
    EXPECT_EQ(errors[2].rfind("Houve logins recusados demais vindos deste computador. Tente de novo em ", 0), 0u)
        << errors[2];
    for (const std::string& block : {"login " + server::LoginTag("ana"), std::string("address 127.0.0.1")})
        EXPECT_NE(log.find("warning auditoria: rpc " + block + " blocked for 60 s after 2 failed logins"),
                  std::string::npos)
            << log;
}
