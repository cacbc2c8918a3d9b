// The reply budget's rules, without sockets: what is admitted when, in which
// order, and what comes back.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "rpc/ReplyMemory.h"
#include "rpc/TReplyBudget.h"

using namespace std::chrono_literals;
using server::TReplyBudget;

namespace {

// Drives the budget through the life of a call: Ask admits it or queues it, Settle replaces what
// was held for it with the reply's real size, and Leave gives that back and may admit those
// waiting. Sizes remembered by method decide what the next Ask of that method must hold. TCalls
// keeps three tickets on one budget and records late admissions in order, so the tests can check
// both the bytes held and whose turn came.
constexpr std::size_t Budget = 4 * server::kTrimAfterReplyBytes;
constexpr std::size_t Big = 2 * server::kTrimAfterReplyBytes;
// Counting in units of kTrimAfterReplyBytes, the budget is 4, a Big reply 2, and one being built
// 3. Two being built need 6, and one beside a finished Big reply needs 5, so neither pair fits.
constexpr std::size_t BigBuilding = Big + Big / 2;  // held while it is built

// Tickets that write down, by name, when the budget admits them late.
struct TCalls {
    TReplyBudget budget{Budget};
    TReplyBudget::TTicket first, second, third;
    std::vector<std::string> admittedLate;

    bool Ask(TReplyBudget::TTicket& ticket, const char* name, const char* method, bool mayBeBig = false) {
        // The callback runs only for a call that Ask refused and the budget admitted later; one
        // admitted at once leaves admittedLate as it was. It holds this, so the struct must stay
        // in place while a call waits.
        return budget.Ask(ticket, method, mayBeBig, [this, name] { admittedLate.push_back(name); });
    }
};

}  // namespace

TEST(TReplyBudget, AdmitsInTurnOnTheSizeOfTheMethodsLastBigReply) {
    TCalls calls;
    ASSERT_TRUE(calls.Ask(calls.first, "first", "getPendencias")) << "nothing is expected of a method not seen yet";
    // From here 2 units are held and the method is expected to answer with 2 again, which takes 3
    // to build: 2 + 3 is over 4, so the next two calls wait.
    calls.budget.Settle(calls.first, Big);
    EXPECT_FALSE(calls.Ask(calls.second, "second", "getPendencias")) << "another reply as big does not fit";
    EXPECT_FALSE(calls.Ask(calls.third, "third", "getPendencias")) << "nor one behind it";
    EXPECT_EQ(calls.budget.Use().WaitingCalls, 2u);
    EXPECT_EQ(calls.budget.Use().HeldBytes, Big);

    calls.budget.Leave(calls.first);
    EXPECT_EQ(calls.admittedLate, std::vector<std::string>{"second"}) << "in turn, the next one as it fits";
    EXPECT_EQ(calls.budget.Use().HeldBytes, BigBuilding) << "held as expected, and the copies, while it is built";
    // The 3 units held for the second call shrink to 100 bytes, and the small size replaces the
    // method's earlier one. The third call, queued while a big reply was expected, is therefore
    // admitted holding nothing.
    calls.budget.Settle(calls.second, 100);
    EXPECT_EQ(calls.admittedLate, (std::vector<std::string>{"second", "third"})) << "room made, the next in turn";
    EXPECT_EQ(calls.budget.Use().HeldBytes, 100u) << "the method's last reply was small: nothing is expected";

    calls.budget.Leave(calls.second);
    calls.budget.Leave(calls.third);
    EXPECT_EQ(calls.budget.Use().HeldBytes, 0u);
    EXPECT_EQ(calls.budget.Use().WaitingCalls, 0u);
}

TEST(TReplyBudget, ACallExpectedToTakeNothingNeverWaitsBehindBigOnes) {
    TCalls calls;
    ASSERT_TRUE(calls.Ask(calls.first, "first", "getPendencias"));
    calls.budget.Settle(calls.first, 2 * Budget);  // over the whole budget, and never read
    ASSERT_FALSE(calls.Ask(calls.second, "second", "getPendencias"));
    // Admitted although twice the budget is held and another call is already waiting: a method
    // with no big reply on record reserves nothing, so it skips the queue.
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
    // Once nothing is held, the second call is admitted although it expects more than the whole
    // budget. Without that exception it would never fit.
    calls.budget.Leave(calls.first);
    EXPECT_EQ(calls.admittedLate, std::vector<std::string>{"second"}) << "refused for ever";
    EXPECT_FALSE(calls.Ask(calls.third, "third", "getPendencias")) << "not beside it";
    // The third call could not run beside 100 bytes if it still expected a reply of twice the
    // budget. Its need is taken again from the method's latest size.
    calls.budget.Settle(calls.second, 100);  // smaller than expected, after all
    EXPECT_EQ(calls.admittedLate, (std::vector<std::string>{"second", "third"}));
}

TEST(TReplyBudget, AWaitingCallMayGiveUpItsPlaceOrLeave) {
    TCalls calls;
    // getFiltroPendencia answered big once: it is expected to again.
    ASSERT_TRUE(calls.Ask(calls.third, "third", "getFiltroPendencia"));
    // A reply of exactly kTrimAfterReplyBytes already counts as big, so the method's next call has
    // to reserve.
    calls.budget.Settle(calls.third, server::kTrimAfterReplyBytes);
    calls.budget.Leave(calls.third);
    ASSERT_TRUE(calls.Ask(calls.first, "first", "getPendencias"));
    calls.budget.Settle(calls.first, Big);
    ASSERT_FALSE(calls.Ask(calls.second, "second", "getPendencias"));
    // In units, 2 are held and this call needs 1.5 by the same half more for building, which would
    // fit in 4. It waits because the second call, which needs 3, is ahead of it.
    ASSERT_FALSE(calls.Ask(calls.third, "third", "getFiltroPendencia"));

    EXPECT_TRUE(calls.budget.Withdraw(calls.second));
    EXPECT_EQ(calls.admittedLate, std::vector<std::string>{"third"}) << "next in turn, and it fits";
    EXPECT_FALSE(calls.budget.Withdraw(calls.second)) << "out already";
    EXPECT_FALSE(calls.budget.Withdraw(calls.third)) << "admitted already";

    ASSERT_FALSE(calls.Ask(calls.second, "second", "getPendencias"));
    // Leave also takes a waiting ticket out of the queue. Its callback must not run afterwards,
    // which is why admittedLate still has only "third" at the end.
    calls.budget.Leave(calls.second);  // its connection closed while it waited
    EXPECT_EQ(calls.budget.Use().WaitingCalls, 0u);
    calls.budget.Leave(calls.first);
    calls.budget.Leave(calls.third);
    EXPECT_EQ(calls.budget.Use().HeldBytes, 0u);
    EXPECT_EQ(calls.admittedLate, std::vector<std::string>{"third"});
}

TEST(TReplyBudget, SaysItIsIdleWhenTheLastBigReplyHeldIsFreed) {
    int idle = 0;
    // The second argument is called when the bytes held fall to zero, provided a big reply was
    // freed since the last such call. The order of releases below keeps one of the two conditions
    // unmet until the small reply leaves.
    TReplyBudget budget{Budget, [&] { ++idle; }};
    TReplyBudget::TTicket big, other, small;
    ASSERT_TRUE(budget.Ask(big, "getPendencias", false, [] {}));
    budget.Settle(big, server::kTrimAfterReplyBytes);
    ASSERT_TRUE(budget.Ask(other, "getFiltroPendencia", false, [] {}));
    budget.Settle(other, server::kTrimAfterReplyBytes);
    budget.Leave(big);
    EXPECT_EQ(idle, 0) << "another big reply is still held";
    ASSERT_TRUE(budget.Ask(small, "getAbreTela", false, [] {}));
    budget.Settle(small, 10);
    budget.Leave(other);
    EXPECT_EQ(idle, 0) << "a small reply is still held";
    budget.Leave(small);
    EXPECT_EQ(idle, 1) << "nothing held, big replies freed meanwhile";
    ASSERT_TRUE(budget.Ask(small, "getAbreTela", false, [] {}));
    budget.Settle(small, 10);
    budget.Leave(small);
    EXPECT_EQ(idle, 1) << "a small reply freed says nothing";
    // The method now has a big reply on record, so this call reserves while it is built; with
    // nothing held that fits the budget and it is admitted at once.
    ASSERT_TRUE(budget.Ask(big, "getPendencias", false, [] {}));
    budget.Settle(big, server::kTrimAfterReplyBytes);
    budget.Leave(big);
    EXPECT_EQ(idle, 2);
}

// On a fresh server nothing is known of a list's size: the first call runs
// alone, and those behind it are admitted on what it measured.
TEST(TReplyBudget, AMethodThatMayAnswerBigRunsAloneUntilItHasAnsweredOnce) {
    TCalls calls;
    ASSERT_TRUE(calls.Ask(calls.first, "first", "getPendencias", true));
    EXPECT_EQ(calls.budget.Use().HeldBytes, Budget) << "unmeasured, it holds the whole budget";
    EXPECT_FALSE(calls.Ask(calls.second, "second", "getPendencias", true));
    EXPECT_TRUE(calls.Ask(calls.third, "third", "getAbreTela")) << "small calls still pass";
    calls.budget.Leave(calls.third);
    // Measuring the first reply cuts its hold from 4 units to 2, but the second call now needs 3,
    // so it goes on waiting until the first leaves.
    calls.budget.Settle(calls.first, Big);
    EXPECT_TRUE(calls.admittedLate.empty()) << "a second reply as big does not fit beside it";
    calls.budget.Leave(calls.first);
    EXPECT_EQ(calls.admittedLate, std::vector<std::string>{"second"});
    EXPECT_EQ(calls.budget.Use().HeldBytes, BigBuilding) << "admitted on the size measured";
    calls.budget.Settle(calls.second, 100);
    calls.budget.Leave(calls.second);
    // The flag that a method may answer big matters only until it is measured: after a reply of
    // 100 bytes this call holds nothing, where the first one held the whole budget.
    EXPECT_TRUE(calls.Ask(calls.third, "third", "getPendencias", true)) << "measured small: nothing expected";
    EXPECT_EQ(calls.budget.Use().HeldBytes, 0u);
}

// A running call that grows past its reservation waits for a release
// instead of making the bytes, and gives up when its wait ends or its
// connection is cut.
TEST(TReplyBudget, AReservationLargerThanTheFreeBudgetWaitsForARelease) {
    TCalls calls;
    ASSERT_TRUE(calls.Ask(calls.first, "first", "getPendencias"));
    calls.budget.Settle(calls.first, Big);  // sent to a client that reads slowly
    ASSERT_TRUE(calls.Ask(calls.second, "second", "getAbreTela"));
    // The size is the call's total, not an addition to what it has: the second call goes from 2
    // units to Budget - 1 further down, and the budget then shows exactly that.
    EXPECT_TRUE(calls.budget.Reserve(calls.second, Budget - Big, 0ms)) << "what fits is reserved at once";
    EXPECT_FALSE(calls.budget.Reserve(calls.second, Budget - Big + 1, 0ms)) << "over the budget";
    EXPECT_EQ(calls.budget.Use().HeldBytes, Budget) << "nothing taken by the refusal";

    // A real thread is needed, as a deferred task would start only at get(), after the release.
    // Either side may come first: the reservation waits for Leave or finds the room already made.
    auto grown = std::async(std::launch::async, [&] { return calls.budget.Reserve(calls.second, Budget - 1, 60s); });
    calls.budget.Leave(calls.first);
    EXPECT_TRUE(grown.get());
    EXPECT_EQ(calls.budget.Use().HeldBytes, Budget - 1);

    ASSERT_TRUE(calls.Ask(calls.third, "third", "getAbreTela"));
    // A call alone may go over the budget, so this single byte held by another is what makes a
    // reservation of twice the budget wait.
    calls.budget.Settle(calls.third, 1);  // not alone any more: the growth has to wait
    auto cut = std::async(std::launch::async, [&] { return calls.budget.Reserve(calls.second, 2 * Budget, 60s); });
    // Leaving ends the wait with false, well before its 60 s, and returns what the call already
    // held; only the third call's byte remains.
    calls.budget.Leave(calls.second);
    EXPECT_FALSE(cut.get()) << "its connection was cut while it waited";
    calls.budget.Leave(calls.third);
    EXPECT_EQ(calls.budget.Use().HeldBytes, 0u);
}
