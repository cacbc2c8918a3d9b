// The front end against a raw client that can send anything: bad input,
// pipelined requests, time limits; the server goes on serving others.
#include <gtest/gtest.h>

#include <regex>

#include "WireFakes.h"
#include "log/Log.h"
#include "rpc/LoginTag.h"
#include "wire/RpcErrorCode.h"

using namespace std::string_literals;
using protocol::kRdmPendenciasGuid;
using protocol::kRdmPendenciasName;

namespace {

// Builds a message from byte values given as ints. Each is narrowed to a char and appended, so
// zero bytes count like the others: {0x94, 0x00, 0x07} gives three bytes, where a plain C string
// would end after the first.
std::string Hexless(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes) out += static_cast<char>(b);
    return out;
}

// [0, msgid, method, params] with params given as raw msgpack bytes.
std::string RawRequest(std::uint32_t msgId, std::string_view method, std::string_view params) {
    msgpack::sbuffer head;
    msgpack::packer<msgpack::sbuffer> packer(head);
    // The array header promises four items but the packer writes three; the caller's raw params
    // are the fourth. RawRequest(9, "nosuch", "\x90") gives 94 00 09, the packed name, then 90, an
    // empty array.
    packer.pack_array(4);
    packer.pack(0);
    packer.pack(msgId);
    packer.pack(std::string(method));
    // Params are appended unchecked, which is how malformed arguments get behind a well-formed
    // head. A plain literal stops at its first zero byte when it becomes a string_view, so params
    // holding zero bytes must be passed as "..."s.
    return std::string(head.data(), head.size()) + std::string(params);
}

// Opens a connection of its own and makes a whole call on it, so the answer depends on the server
// and not on the state of the connection a test has just misused.
bool StillServes(std::uint16_t port) {
    auto connection = ConnectionTo(port);
    return connection->AppServer().Call("whoami", {}).AsString() == "ana";
}

}  // namespace

// Two outcomes run through the table. An error that names the request's msgid leaves the
// connection open; one reported under msgid 0 ends it. A new case must keep MsgId and Closes in
// step with that. The UTF-8 cases also pin the offset reported: in C3 28 the sequence starting at
// byte 0 is broken, in "ab" FF the bad byte is number 2.
TEST(TRpcServer, AnswersBadRequestsAndGoesOnServing) {
    struct Case {
        const char* Name;
        std::string Bytes;
        std::uint32_t MsgId;  // of the error reply; 0: about the connection
        // A fragment to be found anywhere in the error text, not the whole of it.
        const char* Message;
        bool Closes;
        std::optional<TRpcErrorCode> Code = std::nullopt;  // checked where given
    } cases[] = {
        {"not msgpack", Hexless({0xC1}), 0, "malformed message", true},
        {"not an array",
         std::string("\xA3"
                     "abc"),
         0, "a request must be an array, not a text", true},
        {"three items", Hexless({0x93, 0x00, 0x07, 0xA0}), 0, "must have 4 items, not 3", true},
        {"a response", Hexless({0x94, 0x01, 0x07, 0xC0, 0xC0}), 0, "must begin with message type 0", true},
        {"msgid 0", RawRequest(0, "whoami", "\x90"), 0, "a request must not use msgid 0", true},
        {"method not a text", Hexless({0x94, 0x00, 0x07, 0x2A, 0x90}), 0, "method name must be a text, not an integer",
         true},
        {"method nil", Hexless({0x94, 0x00, 0x07, 0xC0, 0x90}), 0, "method name must be a text, not nil", true},
        {"arguments nil", RawRequest(8, "echo", "\xC0"), 0, "the arguments of a request must be an array, not nil",
         true},
        {"arguments a map", RawRequest(8, "echo", "\x81\x01\x02"), 0,
         "the arguments of a request must be an array, not a map", true},
        {"arguments a text", RawRequest(8, "echo", "\xA1x"), 0,
         "the arguments of a request must be an array, not a text", true},
        {"unknown method", RawRequest(9, "nosuch", "\x90"), 9, "unknown method nosuch", false},
        {"wrong argument count", RawRequest(10, "needsText", "\x90"), 10, "needsText takes 1 argument, not 0", false},
        {"wrong argument kind", RawRequest(11, "needsText", "\x91\x01"), 11, "needsText: argument 1 must be a text",
         false},
        {"msgid 2^32", Hexless({0x94, 0x00, 0xCF, 0, 0, 0, 1, 0, 0, 0, 0, 0xA0, 0x90}), 0,
         "a request needs a msgid of 32 unsigned bits, not 4294967296", true},
        {"msgid -1", Hexless({0x94, 0x00, 0xFF, 0xA0, 0x90}), 0, "a request needs a msgid of 32 unsigned bits, not -1",
         true},
        {"invalid UTF-8", RawRequest(12, "echo", "\x92\xA1x\xA2\xC3\x28"), 12,
         "\"echo\": o argumento 2 tem um texto que não é UTF-8 válido (byte 0 do texto).", false,
         TRpcErrorCode::ArgumentInvalid},
        {"invalid UTF-8 in a list",
         RawRequest(17, "echo",
                    "\x91\x92\xA1x\xA3"
                    "ab\xFF"),
         17, "\"echo\": o argumento 1 tem um texto que não é UTF-8 válido (byte 2 do texto).", false,
         TRpcErrorCode::ArgumentInvalid},
        {"a map", RawRequest(13, "echo", "\x91\x80"), 13, "echo, argument 1: maps are not supported", false},
        {"bad timestamp", RawRequest(14, "echo", "\x91\xD5\xFF\x00\x00"s), 14, "timestamp of 2 bytes", false},
        {"oversized", RawRequest(15, "echo", "\x91\xDB\x00\x02\x00\x00"s + std::string(131072, 'x')), 0,
         "a message of more than 65536 bytes was refused", true},
        {"deep nesting", RawRequest(16, "echo", std::string(40, '\x91') + "\xC0"), 0, "malformed message", true},
    };
    // One server takes all the cases in turn, so damage left by one bad message shows up in the
    // cases after it.
    TServerThread server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TRawClient client(server.Port());
        // Without the handshake the server would refuse any first call other than $connect or
        // $login, and the case would never reach the error it is about.
        client.Handshake();
        client.Send(c.Bytes);
        const auto reply = client.Receive();
        // ASSERT leaves the test here, since the lines below dereference the reply.
        ASSERT_TRUE(reply.has_value()) << "no reply";
        EXPECT_EQ(reply->MsgId, c.MsgId);
        ASSERT_TRUE(reply->Error.has_value());
        EXPECT_NE(reply->Error->find(c.Message), std::string::npos) << *reply->Error;
        if (c.Code) {
            EXPECT_EQ(reply->ErrorCode, static_cast<std::uint32_t>(*c.Code));
        }
        // Both branches look at the same connection that carried the bad message: it must either
        // be closed by the server or still be in step, with the next request read from its proper
        // first byte.
        if (c.Closes) {
            EXPECT_TRUE(client.ClosedWithin(std::chrono::milliseconds(3000)));
        } else {
            // A msgid that no case uses, so this answer cannot be confused with the one to the bad
            // request.
            client.Send(Request(99, "whoami", {}));
            const auto next = client.Receive();
            ASSERT_TRUE(next.has_value());
            EXPECT_EQ(next->Result, Variant("ana"));
        }
        EXPECT_TRUE(StillServes(server.Port()));
    }
}

// Before the handshake any error ends the connection, even one that is forgiven later: the map
// given to echo here closes it, while the same arguments after a handshake get an error and the
// connection goes on. The size limit is lower too: DA 13 88 announces a text of 5000 bytes, over
// the 4096 allowed at this stage.
TEST(TRpcServer, LetsNothingBeforeTheHandshake) {
    TServerThread server;
    // The code is checked in every case here, and the text only by a fragment.
    const std::tuple<std::string, const char*, TRpcErrorCode> cases[] = {
        {std::string(Request(1, "whoami", {}).data(), Request(1, "whoami", {}).size()),
         "A primeira chamada de uma conexão deve ser $connect.", TRpcErrorCode::HandshakeFirst},
        {RawRequest(2, "$connect", "\x92\xA1x\xA1y"), "$connect precisa de 4 textos",
         TRpcErrorCode::HandshakeArguments},
        {RawRequest(3, "echo", "\x91\x80"), "maps are not supported", TRpcErrorCode::UnreadableRequest},
        {RawRequest(4, "$connect", "\x91\xDA\x13\x88"s + std::string(5000, 'x')),
         "a message of more than 4096 bytes was refused", TRpcErrorCode::UnreadableRequest},
    };
    for (const auto& [bytes, message, code] : cases) {
        SCOPED_TRACE(message);
        TRawClient client(server.Port());
        // Sent with no Handshake call before it, so these are the first bytes the server sees on
        // the connection.
        client.Send(bytes);
        const auto reply = client.Receive();
        ASSERT_TRUE(reply.has_value() && reply->Error.has_value());
        EXPECT_NE(reply->Error->find(message), std::string::npos) << *reply->Error;
        EXPECT_EQ(reply->ErrorCode, static_cast<std::uint32_t>(code));
        EXPECT_TRUE(client.ClosedWithin(std::chrono::milliseconds(3000)));
    }
}

// The handshake's small limit gives way to the full one once it is done,
// also for a request that came in the same write as the handshake.
TEST(TRpcServer, TakesLargerRequestsOnceLoggedInEvenPipelinedWithTheHandshake) {
    TServerThread server;
    TRawClient client(server.Port());
    // $connect takes four texts in this order: the name and the GUID of the server object, the
    // login and the password.
    const msgpack::sbuffer connect =
        Request(1, "$connect",
                {Variant(std::string(protocol::kRdmPendenciasName)), Variant(std::string(kRdmPendenciasGuid)),
                 Variant("ana"), Variant("s3cret")});
    // Chosen to lie between the two limits: 20000 bytes are too many for the 4096 of the handshake
    // and well within the 65536 that hold after it.
    const std::string large(20000, 'x');
    const msgpack::sbuffer echo = Request(2, "echo", {Variant(large)});
    // One write for both messages, so the server may already hold bytes of the large request while
    // it is still working under the handshake's limit. Two writes with a Receive between them
    // would not exercise that.
    client.Send(std::string(connect.data(), connect.size()) + std::string(echo.data(), echo.size()));
    const auto connected = client.Receive();
    ASSERT_TRUE(connected.has_value() && !connected->Error) << connected->Error.value_or("closed");
    const auto reply = client.Receive();
    ASSERT_TRUE(reply.has_value() && !reply->Error) << (reply ? reply->Error.value_or("") : "closed");
    EXPECT_EQ(reply->Result, Variant(large));
}

TEST(TRpcServer, AnswersPipelinedRequestsInOrder) {
    TServerThread server;
    TRawClient client(server.Port());
    client.Handshake();
    std::string burst;
    // Each request carries its own msgid as the argument, so a result attached to the wrong msgid
    // is caught as well as a reply out of order.
    for (std::uint32_t id = 10; id < 20; ++id) {
        const msgpack::sbuffer one = Request(id, "echo", {Variant(std::int64_t{id})});
        burst.append(one.data(), one.size());
    }
    // All ten requests leave before any reply is read.
    client.Send(burst);
    for (std::uint32_t id = 10; id < 20; ++id) {
        const auto reply = client.Receive();
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->MsgId, id);
        EXPECT_EQ(reply->Result, Variant(std::int64_t{id}));
    }
}

// A packet goes out in the pieces it is held in: more of them than one write
// takes, and more bytes (12 MB) than the sockets hold, so that writes stop in
// the middle of a piece.
TEST(TRpcServer, SendsAPacketHeldInPiecesWhole) {
    TServerThread server;
    TRawClient client(server.Port(), 8192);
    client.Handshake();
    // The counts share one connection, so a byte too many or too few in one reply would also spoil
    // the reading of the next. At about 4 KB a piece, 3000 pieces make the 12 MB.
    for (int count : {1, 64, 65, 3000}) {
        SCOPED_TRACE(count);
        client.Send(Request(5, "pieces", {Variant(std::int64_t{count})}));
        const auto reply = client.Receive();
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->Result.AsDataPacket().Bytes(), PiecesPacket(count).Bytes());
    }
}

// Three clients, each stuck at a different stage: before the handshake, between requests, and in
// the middle of a request. They are all connected before the first check, so their time limits run
// side by side.
TEST(TRpcServer, CutsOffClientsThatStallOrLinger) {
    server::TRpcServerConfig config = TestConfig();
    config.HandshakeTimeout = std::chrono::milliseconds(300);
    config.IdleTimeout = std::chrono::milliseconds(300);
    config.StallTimeout = std::chrono::milliseconds(300);
    TServerThread server(config);
    // Ten times the limits, which leaves room for a slow machine.
    const std::chrono::milliseconds bound(3000);

    TRawClient silent(server.Port());  // never says anything
    TRawClient idle(server.Port());
    idle.Handshake();
    TRawClient stalled(server.Port());
    stalled.Handshake();
    const msgpack::sbuffer request = Request(2, "echo", {Variant("half of me")});
    // Half of the encoded request: the server has the start of a message and waits for a rest that
    // never comes.
    stalled.Send(std::string_view(request.data(), request.size() / 2));

    EXPECT_TRUE(silent.ClosedWithin(bound));
    EXPECT_TRUE(idle.ClosedWithin(bound));
    EXPECT_TRUE(stalled.ClosedWithin(bound));
    EXPECT_TRUE(StillServes(server.Port()));
}

TEST(TRpcServer, CutsOffAClientThatDoesNotReadItsReplies) {
    server::TRpcServerConfig config = TestConfig();
    config.StallTimeout = std::chrono::milliseconds(300);
    TServerThread server(config);
    TRawClient greedy(server.Port(), 8192);
    greedy.Handshake();
    // 12 MB of replies, more than the socket buffers hold, and none is read
    // until the server has had time to give up.
    const msgpack::sbuffer request = Request(3, "echo", {Variant(TDataPacket(std::string(60000, 'p')))});
    // 200 echoes of 60000 bytes make the 12 MB; each request stays under the 65536 byte limit, so
    // none is refused for its size.
    for (int i = 0; i < 200; ++i) greedy.Send(request);
    // More than three times the stall limit, with nothing received meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_TRUE(greedy.ClosedWithin(std::chrono::milliseconds(3000)));
    EXPECT_TRUE(StillServes(server.Port()));
}

// A reply that the kernel takes whole into its send buffer, for a client
// whose small receive buffer holds a little of it and that reads none: the
// writes are done, yet the reply is not read, and the stall limit counts,
// not the idle limit.
TEST(TRpcServer, CutsOffAClientThatDoesNotReadAReplyTheKernelHolds) {
    server::TRpcServerConfig config = TestConfig();
    config.StallTimeout = std::chrono::milliseconds(300);
    // Must stay far above the whole wait below, 1500 + 2000 ms. A close within those 3.5 seconds
    // can then come only from the stall limit; with a short idle limit the test would pass for the
    // wrong reason.
    config.IdleTimeout = std::chrono::milliseconds(20000);
    TServerThread server(config);
    TRawClient greedy(server.Port(), 2048);
    greedy.Handshake();
    // One reply, not many: it has to be small enough for the server's send buffer to take it all,
    // yet far larger than the client's receive buffer of 2048 bytes.
    greedy.Send(Request(3, "pieces", {Variant(std::int64_t{64})}));  // some 256 KB
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(greedy.ClosedWithin(std::chrono::milliseconds(2000)));
    EXPECT_TRUE(StillServes(server.Port()));
}

// A refused login may be a password typed into the login field: the log
// names it by its tag alone.
TEST(TRpcServer, NeverLogsPasswordsNorRefusedLogins) {
    const std::string typedAsLogin = "Senha-Digitada-No-Login";
    // Capture starts before the server does and is read after the inner block has destroyed it, so
    // the lines of its start and its shutdown are searched too.
    testing::internal::CaptureStderr();
    {
        TServerThread server;
        // Both logins are refused, one real and one that is a mistyped password; the log must
        // treat them alike, as it cannot tell which is which.
        for (const std::string& login : {std::string("ana"), typedAsLogin}) {
            TRawClient refused(server.Port());
            refused.Send(EncodeTextRequest(1, "$connect",
                                           {kRdmPendenciasName, kRdmPendenciasGuid, login, "Wr0ngPassw0rd"}));
            ASSERT_TRUE(refused.Receive().has_value());
        }
        TRawClient accepted(server.Port());
        accepted.Handshake("ana", "s3cret");
        // The password travels here a second time, by another method than $connect, and must stay
        // out of the log on this path as well.
        accepted.Send(EncodeTextRequest(2, "$authorize", {"OP_DEVE_AUTENTICADA", "s3cret"}));
        ASSERT_TRUE(accepted.Receive().has_value());
    }
    const std::string log = testing::internal::GetCapturedStderr();
    for (const std::string& login : {std::string("ana"), typedAsLogin})
        EXPECT_NE(log.find("handshake refused for login " + server::LoginTag(login) + ": login or password refused"),
                  std::string::npos)
            << log;
    EXPECT_NE(log.find("Z warning rpc 127.0.0.1:"), std::string::npos) << "a wrong password is a warning: " << log;
    // Only this exact form is ruled out. A line that names an operator once accepted, such as:
    // login of operator "ana", does not contain it.
    EXPECT_EQ(log.find("login \"ana\""), std::string::npos) << log;
    EXPECT_EQ(log.find(typedAsLogin), std::string::npos) << log;
    EXPECT_EQ(log.find("Wr0ngPassw0rd"), std::string::npos) << log;
    EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
}

// The same call is made under two log thresholds: its duration must be logged at Debug and be
// absent at Info.
TEST(TRpcServer, DebugLinesTellHowLongEachCallTook) {
    const auto callsLogged = [](server::ELogLevel threshold) {
        server::SetLogThreshold(threshold);
        testing::internal::CaptureStderr();
        {
            TServerThread server;
            EXPECT_TRUE(StillServes(server.Port()));
        }
        // The threshold outlives the server, so it is put back to Info here, lest later tests log
        // at Debug.
        server::SetLogThreshold(server::ELogLevel::Info);
        return testing::internal::GetCapturedStderr();
    };
    const std::string debug = callsLogged(server::ELogLevel::Debug);
    // The duration has a decimal comma and exactly three decimals, as in "0,412 ms".
    EXPECT_TRUE(std::regex_search(debug,
                                  std::regex(R"(Z debug rpc 127\.0\.0\.1:\d+: "whoami" respondida em \d+,\d{3} ms)")))
        << debug;
    const std::string info = callsLogged(server::ELogLevel::Info);
    EXPECT_EQ(info.find("respondida em"), std::string::npos) << info;
}

// $login answers true or an error and closes either way. A wrong password and an unknown login get
// the same text, so the reply does not tell which of the two was wrong.
TEST(TRpcServer, ChecksALoginAloneThenCloses) {
    struct Case {
        const char* Name;
        std::vector<std::string_view> Params;
        std::optional<std::string> Error;  // nullopt: answered true
    } cases[] = {
        {"right password", {"ana", "s3cret"}, std::nullopt},
        {"wrong password", {"ana", "Wr0ngPassw0rd"}, "Login ou senha recusados."},
        {"unknown login", {"zeca", "s3cret"}, "Login ou senha recusados."},
        {"not two texts", {"ana"}, "$login precisa de 2 textos: login e senha."},
    };
    testing::internal::CaptureStderr();
    {
        TServerThread server;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.Name);
            TRawClient client(server.Port());
            client.Send(EncodeTextRequest(1, "$login", c.Params));
            // Sent at once, before the answer: it must not run, for the check
            // binds the connection to no operator and no server object.
            client.Send(Request(2, "whoami", {}));
            const std::optional<TRpcResponse> reply = client.Receive();
            ASSERT_TRUE(reply.has_value());
            EXPECT_EQ(reply->MsgId, 1u);
            // Compares the whole optional: the right password must bring no error at all, the
            // others exactly this text.
            EXPECT_EQ(reply->Error, c.Error);
            if (!c.Error) {
                EXPECT_EQ(reply->Result, Variant(true));
            }
            // An empty result means closed without another message, which also shows that the
            // whoami sent ahead got no answer.
            EXPECT_FALSE(client.Receive().has_value()) << "the connection stays open after the check";
        }
        EXPECT_TRUE(StillServes(server.Port()));
    }
    const std::string log = testing::internal::GetCapturedStderr();
    // A refused check names the login by its tag, while the verified one below names the operator
    // in clear.
    EXPECT_NE(log.find("login check refused for login " + server::LoginTag("ana") + ": login or password refused"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("login of operator \"ana\" verified"), std::string::npos) << log;
    EXPECT_EQ(log.find("Wr0ngPassw0rd"), std::string::npos);
    EXPECT_EQ(log.find("s3cret"), std::string::npos);
}
