// Replies whose data packet streams: a client that asks for packets of
// version 2 gets a reply's first bytes in parts ahead of it, the parts and
// the reply under the same limits and budget as a reply sent whole.
#include <gtest/gtest.h>

#include "WireFakes.h"
#include "wire/RpcErrorCode.h"
#include "wire/RpcProtocol.h"

namespace {

std::optional<TRpcResponse> AskForVersion(TRawClient& client, Variant version) {
    client.Send(Request(2, RpcProtocol::PacketVersionMethod, {std::move(version)}));
    return client.Receive();
}

}  // namespace

TEST(StreamedReplies, TheServerAgreesOnTheLowerVersionAndRefusesAnythingElse) {
    TServerThread server;
    TRawClient client(server.Port());
    client.Handshake();
    for (const std::int64_t asked : {1, 2, 7}) {
        const auto reply = AskForVersion(client, Variant(asked));
        ASSERT_TRUE(reply && !reply->Error) << asked;
        EXPECT_EQ(reply->Result, Variant(std::min<std::int64_t>(asked, 2)));
    }
    for (const Variant& bad : {Variant(std::int64_t{0}), Variant("2"), Variant()}) {
        const auto reply = AskForVersion(client, bad);
        ASSERT_TRUE(reply && reply->Error);
        EXPECT_EQ(reply->ErrorCode, static_cast<std::uint32_t>(TRpcErrorCode::ArgumentKind));
        EXPECT_TRUE(Contains(*reply->Error, "$packetVersion precisa de 1 número inteiro")) << *reply->Error;
    }
}

// Our client asks, and a call streams while the connection's last reply to
// the same call (its arguments) was big, or there was none: a short list
// after a long one of other arguments comes whole, a long one after short
// ones of other arguments still streams. A client that never asks gets the
// packet whole in its reply, as before.
TEST(StreamedReplies, PartsComeAheadOfTheReplyOnlyToAClientThatAsked) {
    TServerThread server;
    auto connection = ConnectionTo(server.Port());
    for (const auto& [count, pieces] : {std::pair{3000, 3000}, {2, 2}, {2, 1}, {3000, 3000}, {3, 3}, {2, 1}}) {
        SCOPED_TRACE(std::to_string(count) + " in " + std::to_string(pieces) + " pieces");
        const TDataPacket packet = connection->AppServer().Call("streamed", {std::int64_t{count}}).AsDataPacket();
        EXPECT_EQ(packet.Pieces().size(), static_cast<std::size_t>(pieces));  // as many as the parts, and the reply
        EXPECT_EQ(packet.Bytes(), PiecesPacket(count).Bytes());
    }
    TRawClient whole(server.Port());
    whole.Handshake();
    whole.Send(Request(3, "streamed", {std::int64_t{3}}));
    const auto reply = whole.Receive();
    ASSERT_TRUE(reply && !reply->Error);
    EXPECT_EQ(reply->Result.AsDataPacket().Bytes(), PiecesPacket(3).Bytes());
}

// The parts sent, the reply is an error: the client drops them, and the
// connection goes on serving.
TEST(StreamedReplies, ACallThatFailsAfterItsPartsIsAnErrorReply) {
    TServerThread server;
    auto connection = ConnectionTo(server.Port());
    connection->SetThrowException(false);
    const Variant failed = connection->AppServer().Call("streamedThenFail", {std::int64_t{50}});
    ASSERT_TRUE(failed.IsError());
    EXPECT_EQ(failed.ErrorText(), "the store failed midway");
    EXPECT_EQ(connection->AppServer().Call("whoami", {}).AsString(), "ana");
    EXPECT_TRUE(Eventually([&] { return server.ReplyMemoryUse().HeldBytes == 0; }));
}

// 12 MB of parts to a client that reads none: cut at the stall limit, the
// parts freed, the budget back to nothing. The parts' writes count against
// the limit too, so it is long enough for the call to end first however
// slowly a loaded machine runs it, and the reply to be seen held.
TEST(StreamedReplies, AClientThatReadsNoPartIsCutAtTheStallLimitAndTheyAreFreed) {
    server::TRpcServerConfig config = TestConfig();
    config.StallTimeout = std::chrono::milliseconds(1500);
    testing::internal::CaptureStderr();
    {
        TServerThread server(config);
        TRawClient greedy(server.Port(), 8192);
        greedy.Handshake();
        ASSERT_TRUE(AskForVersion(greedy, Variant(std::int64_t{2})));
        greedy.Send(Request(3, "streamed", {std::int64_t{3000}}));
        ASSERT_TRUE(Eventually([&] { return server.ReplyMemoryUse().HeldBytes > 0; }));  // the call has ended
        EXPECT_TRUE(Eventually([&] { return server.ReplyMemoryUse().HeldBytes == 0; }));
        EXPECT_TRUE(greedy.ClosedWithin(std::chrono::milliseconds(3000)));
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Contains(log, "closed (the client did not read its reply for 1500 ms)")) << log;
}
