// The reply budget of the front end over real sockets: a call waits while
// another's reply holds the budget, and resumes once that reply is sent or
// its connection is cut.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "WireFakes.h"
#include "wire/RpcErrorCode.h"

namespace {

constexpr int BigPieces = 3000;  // 12 MB, more than the sockets hold

server::TRpcServerConfig SmallBudget() {
    server::TRpcServerConfig config = TestConfig();
    config.ReplyMemoryBytes = std::size_t{1} << 20;
    config.ReplyMemoryWait = std::chrono::milliseconds(60000);  // never passes here
    return config;
}

TDataPacket Pieces(const std::optional<TRpcResponse>& reply) {
    if (!reply || reply->Error) throw std::runtime_error("no packet in the reply");
    return reply->Result.AsDataPacket();
}

}  // namespace

// The first reply is larger than the whole budget, and runs alone; the
// second call expects as much and waits until the first is sent.
TEST(ReplyMemory, ABigCallWaitsUntilTheReplyHoldingTheBudgetIsSent) {
    TServerThread server(SmallBudget());
    TRawClient first(server.Port(), 8192);
    first.Handshake();
    first.Send(Request(2, "pieces", {Variant(std::int64_t{BigPieces})}));
    const std::size_t big = PiecesPacket(BigPieces).Size();
    ASSERT_TRUE(Eventually([&] { return server.ReplyMemoryUse().HeldBytes >= big; }));

    TRawClient second(server.Port());
    second.Handshake();
    second.Send(Request(3, "pieces", {Variant(std::int64_t{1})}));
    ASSERT_TRUE(Eventually([&] { return server.ReplyMemoryUse().WaitingCalls == 1; }));

    EXPECT_EQ(Pieces(first.Receive()).Bytes(), PiecesPacket(BigPieces).Bytes());
    EXPECT_EQ(Pieces(second.Receive()).Bytes(), PiecesPacket(1).Bytes());
    EXPECT_TRUE(Eventually([&] {
        const server::TReplyMemoryUse use = server.ReplyMemoryUse();
        return use.HeldBytes == 0 && use.WaitingCalls == 0;
    }));
}

// A client that stops reading is cut at the stall limit, not the idle one,
// and the bytes of its reply go back to the budget, which lets the next
// call run.
TEST(ReplyMemory, ANonReaderIsCutAtTheStallLimitAndItsReplyFreed) {
    server::TRpcServerConfig config = SmallBudget();
    config.StallTimeout = std::chrono::milliseconds(500);
    config.IdleTimeout = std::chrono::milliseconds(60000);
    testing::internal::CaptureStderr();
    {
        TServerThread server(config);
        {
            // A big reply read whole, so that the next calls expect as much.
            TRawClient reader(server.Port());
            reader.Handshake();
            reader.Send(Request(2, "pieces", {Variant(std::int64_t{BigPieces})}));
            ASSERT_NO_THROW(Pieces(reader.Receive()));
        }
        ASSERT_TRUE(Eventually([&] { return server.ReplyMemoryUse().HeldBytes == 0; }));

        TRawClient greedy(server.Port(), 8192);
        greedy.Handshake();
        greedy.Send(Request(3, "pieces", {Variant(std::int64_t{BigPieces})}));
        ASSERT_TRUE(Eventually([&] { return server.ReplyMemoryUse().HeldBytes > 0; }));
        TRawClient next(server.Port());
        next.Handshake();
        next.Send(Request(4, "pieces", {Variant(std::int64_t{1})}));

        EXPECT_EQ(Pieces(next.Receive()).Bytes(), PiecesPacket(1).Bytes());
        EXPECT_TRUE(greedy.ClosedWithin(std::chrono::milliseconds(3000)));
        EXPECT_TRUE(Eventually([&] { return server.ReplyMemoryUse().HeldBytes == 0; }));
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Contains(log, "closed (the client did not read its reply for 500 ms)")) << log;
    EXPECT_FALSE(Contains(log, "declined")) << log;
}

// A call that finds no room within ReplyMemoryWait is answered with an
// error, and its connection goes on serving once there is room.
TEST(ReplyMemory, ACallWithoutRoomInTimeIsDeclinedAndTheConnectionStaysOpen) {
    server::TRpcServerConfig config = SmallBudget();
    config.ReplyMemoryWait = std::chrono::milliseconds(300);
    config.StallTimeout = std::chrono::milliseconds(60000);
    TServerThread server(config);
    TRawClient first(server.Port(), 8192);
    first.Handshake();
    first.Send(Request(2, "pieces", {Variant(std::int64_t{BigPieces})}));
    ASSERT_TRUE(Eventually([&] { return server.ReplyMemoryUse().HeldBytes > 0; }));

    TRawClient second(server.Port());
    second.Handshake();
    second.Send(Request(3, "pieces", {Variant(std::int64_t{1})}));
    const std::optional<TRpcResponse> declined = second.Receive();
    ASSERT_TRUE(declined.has_value() && declined->Error.has_value());
    EXPECT_EQ(declined->MsgId, 3u);
    EXPECT_EQ(*declined->Error,
              "O servidor de aplicação não tem memória livre agora para a resposta de \"pieces\". Tente de novo em "
              "instantes.");
    EXPECT_EQ(declined->ErrorCode, static_cast<std::uint32_t>(TRpcErrorCode::ServerBusy));

    EXPECT_EQ(Pieces(first.Receive()).Bytes(), PiecesPacket(BigPieces).Bytes());
    second.Send(Request(4, "pieces", {Variant(std::int64_t{1})}));
    EXPECT_EQ(Pieces(second.Receive()).Bytes(), PiecesPacket(1).Bytes());
}

// A whole-packet reply that grows past what its call was admitted on asks
// for room as it is built: with none free in time the call is declined,
// and the reply that holds the budget goes on.
TEST(ReplyMemory, AWholeReplyOutgrowingItsAdmissionWaitsForRoom) {
    server::TRpcServerConfig config = SmallBudget();
    config.ReplyMemoryWait = std::chrono::milliseconds(300);
    config.StallTimeout = std::chrono::milliseconds(60000);
    TServerThread server(config);
    TRawClient whole(server.Port());  // takes whole packets
    whole.Handshake();
    whole.Send(Request(2, "streamed", {Variant(std::int64_t{1})}));
    ASSERT_EQ(Pieces(whole.Receive()).Bytes(), PiecesPacket(1).Bytes());  // small: later calls expect nothing

    TRawClient holder(server.Port(), 8192);
    holder.Handshake();
    holder.Send(Request(2, "pieces", {Variant(std::int64_t{BigPieces})}));
    ASSERT_TRUE(Eventually([&] { return server.ReplyMemoryUse().HeldBytes > 0; }));

    whole.Send(Request(3, "streamed", {Variant(std::int64_t{BigPieces})}));
    const std::optional<TRpcResponse> declined = whole.Receive();
    ASSERT_TRUE(declined.has_value() && declined->Error.has_value());
    EXPECT_EQ(declined->MsgId, 3u);
    EXPECT_EQ(declined->ErrorCode, static_cast<std::uint32_t>(TRpcErrorCode::ServerBusy)) << *declined->Error;
    EXPECT_EQ(Pieces(holder.Receive()).Bytes(), PiecesPacket(BigPieces).Bytes());
}

// Once no reply memory is held for a while after a big reply, the server
// objects are asked to free what they can do without; short replies alone
// never ask it.
TEST(ReplyMemory, TheObjectsFreeTheirCachesOnceTheServerIsQuietAfterABigReply) {
    server::TRpcServerConfig config = SmallBudget();
    config.QuietBeforeTrim = std::chrono::milliseconds(50);
    TServerThread server(config);
    TRawClient client(server.Port());
    client.Handshake();
    client.Send(Request(2, "pieces", {Variant(std::int64_t{BigPieces})}));
    ASSERT_NO_THROW(Pieces(client.Receive()));
    EXPECT_TRUE(Eventually([&] { return server.MemoryReleases() == 1; }));

    client.Send(Request(3, "pieces", {Variant(std::int64_t{1})}));
    ASSERT_NO_THROW(Pieces(client.Receive()));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // four quiet periods
    EXPECT_EQ(server.MemoryReleases(), 1);
}
