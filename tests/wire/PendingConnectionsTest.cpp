// The caps on connections that have not finished their handshake: who is
// closed to make room, and who is not.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "WireFakes.h"
#include "rpc/TPendingConnections.h"

using server::TPendingConnections;

namespace {

// Admits connections by name from an address, recording who is closed.
class TRecorder {
public:
    explicit TRecorder(TPendingConnections::TCaps caps) : pending_(caps) {}

    TPendingConnections::TTicket Admit(const std::string& name, const char* address) {
        return pending_.Admit(asio::ip::make_address(address), [this, name] { closed_.push_back(name); });
    }
    TPendingConnections& Pending() { return pending_; }
    std::vector<std::string> Closed() { return std::exchange(closed_, {}); }

private:
    TPendingConnections pending_;
    std::vector<std::string> closed_;
};

using Names = std::vector<std::string>;

}  // namespace

TEST(TPendingConnections, TheOldestFromTheSameAddressMakesRoom) {
    TRecorder r({10, 2});
    r.Admit("a1", "10.0.0.1");
    r.Admit("a2", "10.0.0.1");
    r.Admit("b1", "10.0.0.2");
    EXPECT_EQ(r.Closed(), Names{});
    r.Admit("a3", "10.0.0.1");
    EXPECT_EQ(r.Closed(), Names{"a1"});
    EXPECT_EQ(r.Pending().Count(), 3u);
}

TEST(TPendingConnections, TheOldestOfAllMakesRoomUnderTheTotalCap) {
    TRecorder r({3, 10});
    r.Admit("a", "10.0.0.1");
    r.Admit("b", "10.0.0.2");
    r.Admit("c", "10.0.0.3");
    r.Admit("d", "10.0.0.4");
    EXPECT_EQ(r.Closed(), Names{"a"});
}

// A socket that finished its TLS handshake, or sent a few bytes, and then
// sat silent goes before a connection that moved on since; a socket that
// has sent nothing counts its handshake's handicap more, so within it the
// silent go before them all, the oldest first: a flood of silent ones
// cannot close a client that has spoken while it waits for its peer.
TEST(TPendingConnections, TheSilentGoFirstThenTheLongestWithoutProgress) {
    TRecorder r({10, 4});
    const auto secured = r.Admit("secured, then silent", "10.0.0.1");
    r.Pending().Heard(secured);
    r.Pending().Secured(secured);
    r.Pending().Heard(r.Admit("heard, then silent", "10.0.0.1"));
    const auto fresh = r.Admit("fresh", "10.0.0.1");
    r.Pending().Heard(fresh);
    r.Admit("silent", "10.0.0.1");
    r.Admit("a", "10.0.0.1");
    EXPECT_EQ(r.Closed(), Names{"silent"});
    r.Admit("b", "10.0.0.1");
    EXPECT_EQ(r.Closed(), Names{"a"});  // silent the oldest, though younger than all that spoke
    r.Pending().Heard(r.Admit("c", "10.0.0.1"));
    EXPECT_EQ(r.Closed(), Names{"b"});
    r.Pending().Heard(r.Admit("d", "10.0.0.1"));
    EXPECT_EQ(r.Closed(), Names{"secured, then silent"});
    r.Pending().Spoke(fresh);  // moves on: "heard, then silent", then "c", have gone longer without
    r.Pending().Heard(r.Admit("e", "10.0.0.1"));
    EXPECT_EQ(r.Closed(), Names{"heard, then silent"});
    r.Pending().Heard(r.Admit("f", "10.0.0.1"));
    EXPECT_EQ(r.Closed(), Names{"c"});
}

// Past the handicap, a socket that has sat without progress goes before a
// silent one just accepted.
TEST(TPendingConnections, ASilentOneJustAcceptedOutlastsOneStalledPastTheHandicap) {
    TRecorder r({10, 2});
    r.Pending().Heard(r.Admit("stalled", "10.0.0.1"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    r.Admit("silent", "10.0.0.1");
    r.Admit("newer", "10.0.0.1");
    EXPECT_EQ(r.Closed(), Names{"stalled"});
}

// A login turned away unchecked waits only for its notice; one being
// checked may be a person's.
TEST(TPendingConnections, ALoginTurnedAwayGoesFirstAndOneBeingCheckedLast) {
    TRecorder r({10, 3});
    r.Pending().Checking(r.Admit("checking", "10.0.0.1"));
    r.Admit("silent", "10.0.0.1");
    r.Pending().TurnedAway(r.Admit("turned away", "10.0.0.1"));
    r.Pending().Checking(r.Admit("a", "10.0.0.1"));
    EXPECT_EQ(r.Closed(), Names{"turned away"});
    r.Pending().Checking(r.Admit("b", "10.0.0.1"));
    EXPECT_EQ(r.Closed(), Names{"silent"});
    r.Pending().Checking(r.Admit("c", "10.0.0.1"));  // all being checked: the oldest
    EXPECT_EQ(r.Closed(), Names{"checking"});
}

TEST(TPendingConnections, ThoseDoneWithTheirHandshakeLeaveRoom) {
    TRecorder r({2, 2});
    const auto first = r.Admit("first", "10.0.0.1");
    r.Admit("second", "10.0.0.1");
    r.Pending().Leave(first);
    r.Pending().Leave(first);  // again: ignored
    r.Admit("third", "10.0.0.1");
    EXPECT_EQ(r.Closed(), Names{});
    EXPECT_EQ(r.Pending().Count(), 2u);
}

TEST(TPendingConnections, AnIpv6ClientCountsByItsNetwork) {
    const auto key = [](const char* address) {
        return TPendingConnections::AddressKey(asio::ip::make_address(address));
    };
    EXPECT_EQ(key("2001:db8::1"), key("2001:db8::ffff:2"));
    EXPECT_NE(key("2001:db8::1"), key("2001:db8:0:1::1"));
    EXPECT_EQ(key("::ffff:10.0.0.1"), "10.0.0.1");
}

// Over the wire: silent sockets from the client's address take the cap, and
// still a client that speaks logs in and calls.
TEST(TRpcServer, SilentSocketsDoNotStopALogin) {
    server::TRpcServerConfig config = TestConfig();
    config.PendingCaps = {8, 4};
    TServerThread server(config);
    std::vector<std::unique_ptr<TRawClient>> silent;
    for (int i = 0; i < 12; ++i) silent.push_back(std::make_unique<TRawClient>(server.Port()));
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(silent[i]->ClosedWithin(std::chrono::milliseconds(1000))) << i;
    TRawClient client(server.Port());
    client.Handshake();
    // Logged in, it no longer counts: the caps close silent ones only.
    for (int i = 0; i < 8; ++i) silent.push_back(std::make_unique<TRawClient>(server.Port()));
    client.Send(Request(2, "whoami", {}));
    const auto reply = client.Receive();
    ASSERT_TRUE(reply.has_value()) << "the session was closed";
    EXPECT_EQ(reply->Result, Variant("ana"));
}
