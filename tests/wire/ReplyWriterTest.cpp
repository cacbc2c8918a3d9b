// A session's replies on their way out, over a stream that takes what the
// test says, on a clock and a kernel count of the test's own: the order and
// bytes of parts and reply through writes cut anywhere, the budget held
// until the last byte, freeing at once when the connection is cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "rpc/TReplyWriter.h"

using server::TReplyWriter;
using server::TSessionDeadlines;
using TWait = TSessionDeadlines::TWait;
using std::chrono::milliseconds;

namespace {

// Takes at most Chunk bytes a write, and completes the write when the loop
// runs, or, Holding, when the test calls Release.
class TFakeStream : public server::TByteStream {
public:
    explicit TFakeStream(asio::io_context& io) : io_(io), socket_(io) {}

    void AsyncBegin(TDone) override {}
    void AsyncReadSome(asio::mutable_buffer, TTransferred) override {}
    void AsyncEnd(TDone) override {}
    void AsyncWriteSome(std::span<const asio::const_buffer> pieces, TTransferred done) override {
        if (Holding) {
            held_ = std::move(done);
            return;
        }
        std::size_t taken = 0;
        for (const asio::const_buffer& piece : pieces) {
            const std::size_t bytes = std::min(piece.size(), Chunk - taken);
            Written.append(static_cast<const char*>(piece.data()), bytes);
            taken += bytes;
        }
        asio::post(io_, [done = std::move(done), taken, failure = Failure] { done(failure, failure ? 0 : taken); });
    }
    asio::ip::tcp::socket& Socket() override { return socket_; }

    void Release(const asio::error_code& error) { std::exchange(held_, {})(error, 0); }

    std::size_t Chunk = SIZE_MAX;
    asio::error_code Failure;
    bool Holding = false;
    std::string Written;

private:
    asio::io_context& io_;
    asio::ip::tcp::socket socket_;
    TTransferred held_;
};

// Head and body as given; Freed tells when the writer has let go of them.
struct TPiece {
    TEncodedResponse Bytes;
    std::weak_ptr<const void> Body;
    bool Freed() const { return Body.expired(); }
};

TPiece Piece(const std::string& head, std::vector<std::string> body) {
    auto owner = std::make_shared<const std::vector<std::string>>(std::move(body));
    std::vector<std::string_view> pieces(owner->begin(), owner->end());
    TPiece piece{{{}, TDataPacket(owner, std::move(pieces))}, owner};
    piece.Bytes.Head.write(head.data(), head.size());
    return piece;
}

struct TConnection {
    asio::io_context io;
    TFakeStream stream{io};
    server::TRpcServerConfig config;
    TSessionDeadlines::TClock::time_point now{};
    std::size_t inKernel = 0;
    TSessionDeadlines deadlines{config, [this] { return inKernel; }, [this] { return now; }};
    server::TReplyBudget budget{std::size_t{1} << 30};
    server::TReplyBudget::TTicket ticket;
    std::vector<std::string> events;
    std::shared_ptr<int> session = std::make_shared<int>();
    TReplyWriter writer{stream,
                        deadlines,
                        budget,
                        ticket,
                        {[this] { return std::shared_ptr<const void>(session); },
                         [this](const asio::error_code& error) { events.push_back("failed: " + error.message()); },
                         [this](bool close) { events.push_back(close ? "sent, closing" : "sent"); }}};

    TConnection() {
        config.StallTimeout = milliseconds(300);
        budget.Ask(ticket, "getPendencias", false, {});
    }
    ~TConnection() { budget.Leave(ticket); }

    // The part's or reply's bytes leave the piece, which keeps only its watch.
    void SendPart(TPiece& part) { writer.SendPart(std::move(part.Bytes)); }
    std::size_t SendReply(TPiece& reply, bool close = false) {
        server::TRpcReply whole{std::move(reply.Bytes), close};
        const std::size_t bytes = writer.SettleCall(whole);
        writer.SendReply(std::move(whole));
        return bytes;
    }
    void Run() {
        io.restart();
        io.run();
    }
};

}  // namespace

// Writes that take a byte, a few, or everything, whatever the pieces'
// bounds: the client gets the parts and then the reply, byte for byte.
TEST(TReplyWriter, WritesThePartsThenTheReplyInOrderAndFreesEachOnceWritten) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{7}, SIZE_MAX}) {
        TConnection connection;
        connection.stream.Chunk = chunk;
        TPiece first = Piece("P1", {"ab", "", "cde"});
        TPiece second = Piece("P2", {"fghij"});
        TPiece reply = Piece("REPLY", {"k", "lm"});

        connection.SendPart(first);
        EXPECT_EQ(connection.deadlines.Waiting(), TWait::ClientReading) << chunk;
        connection.Run();
        EXPECT_TRUE(first.Freed()) << chunk;
        EXPECT_EQ(connection.deadlines.Waiting(), TWait::Nothing) << chunk << ": the call goes on making parts";
        EXPECT_TRUE(connection.events.empty()) << chunk;

        connection.SendPart(second);
        const std::size_t bytes = connection.SendReply(reply);
        EXPECT_EQ(bytes, 2u + 5u + 2u + 5u + 5u + 3u) << chunk;
        EXPECT_EQ(connection.budget.Use().HeldBytes, bytes) << chunk << ": held until written";
        connection.Run();
        EXPECT_EQ(connection.stream.Written, "P1abcdeP2fghijREPLYklm") << chunk;
        EXPECT_EQ(connection.events, std::vector<std::string>{"sent"}) << chunk;
        EXPECT_TRUE(second.Freed() && reply.Freed()) << chunk;
        EXPECT_EQ(connection.budget.Use().HeldBytes, 0u) << chunk;
    }
}

TEST(TReplyWriter, SaysWhetherTheConnectionClosesAfterTheReply) {
    TConnection connection;
    TPiece reply = Piece("REFUSED", {});
    connection.SendReply(reply, true);
    connection.Run();
    EXPECT_EQ(connection.events, std::vector<std::string>{"sent, closing"});
}

// The socket is closed under a write whose handler has yet to run: what it
// held goes at once, and nothing after is written or told.
TEST(TReplyWriter, ACutFreesEverythingAtOnceAndDropsWhatComesAfter) {
    TConnection connection;
    connection.stream.Holding = true;
    TPiece part = Piece("P1", {std::string(4096, 'x')});
    TPiece reply = Piece("REPLY", {"y"});
    connection.SendPart(part);
    connection.SendReply(reply);
    ASSERT_GT(connection.budget.Use().HeldBytes, 0u);

    connection.writer.Cut();
    EXPECT_TRUE(part.Freed() && reply.Freed());
    EXPECT_EQ(connection.budget.Use().HeldBytes, 0u);

    connection.stream.Holding = false;
    connection.stream.Release(asio::error::operation_aborted);
    TPiece late = Piece("LATE", {"z"});
    connection.SendPart(late);
    connection.Run();
    EXPECT_TRUE(connection.events.empty());
    EXPECT_EQ(connection.stream.Written, "");
}

TEST(TReplyWriter, AFailedWriteIsToldAndNothingElse) {
    TConnection connection;
    connection.stream.Failure = asio::error::connection_reset;
    TPiece reply = Piece("REPLY", {"y"});
    connection.SendReply(reply);
    connection.Run();
    EXPECT_EQ(connection.events, std::vector<std::string>{"failed: " + connection.stream.Failure.message()});
}

// The last reply was taken by the kernel and not all acknowledged yet when
// the client asked for a list that streams: the parts that follow keep the
// kernel's count up while the client reads them, for longer than the stall
// limit, and the client must not be taken for one that stopped reading.
TEST(TReplyWriter, PartsAfterAReplyEndTheKernelsWatchOnIt) {
    TConnection connection;
    TPiece reply = Piece("REPLY", {"y"});
    connection.inKernel = 6;
    connection.SendReply(reply);
    connection.Run();
    ASSERT_EQ(connection.events, std::vector<std::string>{"sent"});

    for (int part = 0; part < 20; ++part) {
        TPiece next = Piece("P", {std::string(1000, 'x')});
        connection.SendPart(next);
        connection.Run();
        connection.inKernel = 64 * 1024 + part % 2;  // in flight, always more than the reply's tail
        connection.now += milliseconds(100);
        EXPECT_EQ(connection.deadlines.Tick(), TWait::Nothing) << "part " << part;
    }
}
