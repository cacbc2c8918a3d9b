// The reply budget's rules, without sockets: what is admitted when, in which
// order, and what comes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rpc/ReplyMemory.h"
#include "rpc/TReplyBudget.h"

using server::TReplyBudget;

namespace {

// Four units against three for Big: one big reply fits and two do not (6 > 4), while a reply of
// one unit just fits beside a big one (3 + 1 = 4).
constexpr std::size_t Budget = 4 * server::kTrimAfterReplyBytes;
constexpr std::size_t Big = 3 * server::kTrimAfterReplyBytes;

// Tickets that write down, by name, when the budget admits them late.
struct TCalls {
    // Declared before the tickets, so it is destroyed after them.
    TReplyBudget budget{Budget};
    TReplyBudget::TTicket first, second, third;
    std::vector<std::string> admittedLate;

    // True means admitted at once, and the callback is not used; false means the call waits, and
    // its name is added when its turn comes. The callback keeps this, so a TCalls must stay where
    // it is.
    bool Ask(TReplyBudget::TTicket& ticket, const char* name, const char* method) {
        return budget.Ask(ticket, method, [this, name] { admittedLate.push_back(name); });
    }
};

}  // namespace

TEST(TReplyBudget, AdmitsInTurnOnTheSizeOfTheMethodsLastBigReply) {
    TCalls calls;
    ASSERT_TRUE(calls.Ask(calls.first, "first", "getPendencias")) << "nothing is expected of a method not seen yet";
    // Settle puts the real size in place of the expected one, and this size becomes what the next
    // getPendencias is expected to take.
    calls.budget.Settle(calls.first, Big);
    EXPECT_FALSE(calls.Ask(calls.second, "second", "getPendencias")) << "another reply as big does not fit";
    EXPECT_FALSE(calls.Ask(calls.third, "third", "getPendencias")) << "nor one behind it";
    EXPECT_EQ(calls.budget.Use().WaitingCalls, 2u);
    // Only the first reply is held: calls that wait reserve nothing.
    EXPECT_EQ(calls.budget.Use().HeldBytes, Big);

    calls.budget.Leave(calls.first);
    EXPECT_EQ(calls.admittedLate, std::vector<std::string>{"second"}) << "in turn, the next one as it fits";
    EXPECT_EQ(calls.budget.Use().HeldBytes, Big) << "held as expected while its reply is built";
    // The third asked while Big was expected, yet is admitted holding nothing, so the expectation
    // is read on admission and not when the call asks.
    calls.budget.Settle(calls.second, 100);
    EXPECT_EQ(calls.admittedLate, (std::vector<std::string>{"second", "third"})) << "room made, the next in turn";
    EXPECT_EQ(calls.budget.Use().HeldBytes, 100u) << "the method's last reply was small: nothing is expected";

    calls.budget.Leave(calls.second);
    // The third never settled; leaving after admission alone is enough to end its call.
    calls.budget.Leave(calls.third);
    EXPECT_EQ(calls.budget.Use().HeldBytes, 0u);
    EXPECT_EQ(calls.budget.Use().WaitingCalls, 0u);
}

TEST(TReplyBudget, ACallExpectedToTakeNothingNeverWaitsBehindBigOnes) {
    TCalls calls;
    ASSERT_TRUE(calls.Ask(calls.first, "first", "getPendencias"));
    // Settle accepts a size beyond the budget, since the reply is already built. From here nothing
    // that expects memory can be admitted.
    calls.budget.Settle(calls.first, 2 * Budget);  // over the whole budget, and never read
    ASSERT_FALSE(calls.Ask(calls.second, "second", "getPendencias"));
    // getAbreTela has no big reply behind it, so it passes both the overdrawn budget and the
    // second call in the queue.
    EXPECT_TRUE(calls.Ask(calls.third, "third", "getAbreTela"));
    calls.budget.Settle(calls.third, 100);
    EXPECT_EQ(calls.budget.Use().HeldBytes, 2 * Budget + 100) << "its reply counts once built";
    EXPECT_TRUE(calls.admittedLate.empty());
}

TEST(TReplyBudget, AReplyLargerThanTheWholeBudgetRunsAlone) {
    TCalls calls;
    ASSERT_TRUE(calls.Ask(calls.first, "first", "getPendencias"));
    calls.budget.Settle(calls.first, 2 * Budget);
    EXPECT_FALSE(calls.Ask(calls.second, "second", "getPendencias"));
    // The second expects 8 units of a budget of 4 and could never fit. It is admitted because
    // nothing else is held at that moment.
    calls.budget.Leave(calls.first);
    EXPECT_EQ(calls.admittedLate, std::vector<std::string>{"second"}) << "refused for ever";
    EXPECT_FALSE(calls.Ask(calls.third, "third", "getPendencias")) << "not beside it";
    // Frees the reserved 8 units and lowers what the third expects, so both reasons for its wait
    // are gone.
    calls.budget.Settle(calls.second, 100);  // smaller than expected, after all
    EXPECT_EQ(calls.admittedLate, (std::vector<std::string>{"second", "third"}));
}

TEST(TReplyBudget, AWaitingCallMayGiveUpItsPlaceOrLeave) {
    TCalls calls;
    // getFiltroPendencia answered big once: it is expected to again.
    ASSERT_TRUE(calls.Ask(calls.third, "third", "getFiltroPendencia"));
    // A reply of exactly kTrimAfterReplyBytes already counts as big; a smaller one would leave
    // nothing expected and the third would not wait below.
    calls.budget.Settle(calls.third, server::kTrimAfterReplyBytes);
    calls.budget.Leave(calls.third);
    ASSERT_TRUE(calls.Ask(calls.first, "first", "getPendencias"));
    calls.budget.Settle(calls.first, Big);
    ASSERT_FALSE(calls.Ask(calls.second, "second", "getPendencias"));
    // By size it would fit (3 + 1 = 4), but the second is ahead of it and calls that expect memory
    // do not overtake.
    ASSERT_FALSE(calls.Ask(calls.third, "third", "getFiltroPendencia"));

    // Withdraw succeeds only for a call still waiting, and removing the head of the queue lets the
    // next be tried at once. The result tells whether the call gave up its place or had lost it
    // before.
    EXPECT_TRUE(calls.budget.Withdraw(calls.second));
    EXPECT_EQ(calls.admittedLate, std::vector<std::string>{"third"}) << "next in turn, and it fits";
    EXPECT_FALSE(calls.budget.Withdraw(calls.second)) << "out already";
    EXPECT_FALSE(calls.budget.Withdraw(calls.third)) << "admitted already";

    ASSERT_FALSE(calls.Ask(calls.second, "second", "getPendencias"));
    // Leave takes out a waiting call as well as an admitted one, without running its callback: the
    // last line still finds only "third".
    calls.budget.Leave(calls.second);  // its connection closed while it waited
    EXPECT_EQ(calls.budget.Use().WaitingCalls, 0u);
    calls.budget.Leave(calls.first);
    calls.budget.Leave(calls.third);
    EXPECT_EQ(calls.budget.Use().HeldBytes, 0u);
    EXPECT_EQ(calls.admittedLate, std::vector<std::string>{"third"});
}

TEST(TReplyBudget, SaysItIsIdleWhenTheLastBigReplyHeldIsFreed) {
    int idle = 0;
    // The callback runs when the held bytes fall to zero and a big reply has been freed since it
    // last ran.
    TReplyBudget budget{Budget, [&] { ++idle; }};
    TReplyBudget::TTicket big, other, small;
    ASSERT_TRUE(budget.Ask(big, "getPendencias", [] {}));
    budget.Settle(big, server::kTrimAfterReplyBytes);
    // One unit held and nothing expected of this method yet, so both replies are held at once.
    ASSERT_TRUE(budget.Ask(other, "getFiltroPendencia", [] {}));
    budget.Settle(other, server::kTrimAfterReplyBytes);
    budget.Leave(big);
    EXPECT_EQ(idle, 0) << "another big reply is still held";
    ASSERT_TRUE(budget.Ask(small, "getAbreTela", [] {}));
    budget.Settle(small, 10);
    budget.Leave(other);
    EXPECT_EQ(idle, 0) << "a small reply is still held";
    // The last to leave is a small reply, but the two big ones freed before it are remembered
    // until now.
    budget.Leave(small);
    EXPECT_EQ(idle, 1) << "nothing held, big replies freed meanwhile";
    ASSERT_TRUE(budget.Ask(small, "getAbreTela", [] {}));
    budget.Settle(small, 10);
    budget.Leave(small);
    EXPECT_EQ(idle, 1) << "a small reply freed says nothing";
    ASSERT_TRUE(budget.Ask(big, "getPendencias", [] {}));
    budget.Settle(big, server::kTrimAfterReplyBytes);
    budget.Leave(big);
    // The first call to idle cleared that memory, and a new big reply sets it again, so the
    // callback can run any number of times.
    EXPECT_EQ(idle, 2);
}
