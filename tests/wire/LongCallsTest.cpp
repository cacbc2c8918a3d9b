// Calls that the server object says may take long: with one serving thread,
// so that every connection shares one loop, such a call holds up no other
// connection, and its own connection gets its replies in order, under the
// same limits and budget as a call run inline.
#include <gtest/gtest.h>

#include <stdexcept>

#include "WireFakes.h"

using namespace std::chrono_literals;

namespace {

server::TRpcServerConfig OneServingThread() {
    server::TRpcServerConfig config = TestConfig();
    config.Threads = 1;
    return config;
}

// The next reply, or nullopt when none came within the raw client's two seconds.
std::optional<TRpcResponse> ReplyOrNone(TRawClient& client) {
    try {
        return client.Receive();
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

msgpack::sbuffer GatedCall(std::uint32_t msgId) { return Request(msgId, "gated", {Variant(std::int64_t{5000})}); }

}  // namespace

// The long call waits until the quick one is answered: were it run on the
// loop they share, the quick one would have no reply before the gate opens.
TEST(LongCalls, ALongCallHoldsUpNoOtherConnectionOfItsLoop) {
    TServerThread server(OneServingThread());
    TRawClient slow(server.Port());
    slow.Handshake();
    TRawClient quick(server.Port());
    quick.Handshake();

    slow.Send(GatedCall(2));
    ASSERT_TRUE(server.Object().AwaitGated());
    quick.Send(Request(2, "whoami", {}));
    const std::optional<TRpcResponse> quickReply = ReplyOrNone(quick);
    server.Object().OpenGate();
    const std::optional<TRpcResponse> slowReply = ReplyOrNone(slow);

    ASSERT_TRUE(quickReply.has_value()) << "the quick call waited for the long call of another connection";
    EXPECT_EQ(quickReply->Result, Variant("ana"));
    ASSERT_TRUE(slowReply.has_value());
    EXPECT_EQ(slowReply->Result, Variant(true)) << "the long call was not answered after its gate opened";
}

// A request that came behind a long call is read only once the long call's
// reply is sent; the idle limit does not run while the call does, and the
// reply memory the call held is back once its reply is sent.
TEST(LongCalls, ARequestBehindALongCallIsAnsweredAfterIt) {
    server::TRpcServerConfig config = OneServingThread();
    config.IdleTimeout = 300ms;
    TServerThread server(config);
    TRawClient client(server.Port());
    client.Handshake();
    const msgpack::sbuffer gated = GatedCall(2);
    const msgpack::sbuffer echo = Request(3, "echo", {Variant("after")});
    client.Send(std::string(gated.data(), gated.size()) + std::string(echo.data(), echo.size()));

    ASSERT_TRUE(server.Object().AwaitGated());
    std::this_thread::sleep_for(1000ms);  // well past the idle limit
    server.Object().OpenGate();
    for (const auto& [msgId, result] : {std::pair{2u, Variant(true)}, {3u, Variant("after")}}) {
        const std::optional<TRpcResponse> reply = ReplyOrNone(client);
        ASSERT_TRUE(reply.has_value()) << msgId;
        EXPECT_EQ(reply->MsgId, msgId);
        EXPECT_EQ(reply->Error, std::nullopt) << *reply->Error;
        EXPECT_EQ(reply->Result, result);
    }
    EXPECT_TRUE(Eventually([&] { return server.ReplyMemoryUse().HeldBytes == 0; }));
}
