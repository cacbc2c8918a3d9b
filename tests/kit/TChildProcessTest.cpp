// The runner every end-to-end test starts its programs with: what goes in
// comes out, and no wait outlasts its limit.
#include <gtest/gtest.h>

#include <chrono>

#include "TChildProcess.h"

namespace {

using namespace std::chrono_literals;

const std::string Shell = "/bin/sh";

TEST(TChildProcess, GivesInputEnvironmentAndExitCodeAndCollectsBothOutputs) {
    // Standard output carries both the line read and the variable, while standard error carries
    // the line alone, so mixed-up streams would fail the comparisons.
    TChildProcess child(Shell, {"-c", "read line; echo \"out $line $PM_KIT\"; echo \"err $line\" >&2; exit 3"},
                        "a password\n", {{"PM_KIT", "set"}});
    EXPECT_EQ(child.Wait(30s), 3);
    EXPECT_EQ(child.Out(), "out a password set\n");
    EXPECT_EQ(child.Err(), "err a password\n");
}

TEST(TChildProcess, InputLargerThanAPipeDoesNotBlock) {
    // 1 << 20 is 1,048,576 bytes, far beyond a usual pipe buffer. cat writes while it reads, so a
    // runner that sent all the input before draining the output would deadlock.
    const std::string input(1 << 20, 'x');
    TChildProcess child("/bin/cat", {}, input);
    EXPECT_EQ(child.Wait(30s), 0);
    EXPECT_EQ(child.Out().size(), input.size());
}

TEST(TChildProcess, WaitsForALineAndSaysWhenItNeverCame) {
    TChildProcess child(Shell, {"-c", "printf 'starting\\nlistening on 127.0.0.1:4242\\npartial'; exit 0"});
    EXPECT_EQ(child.WaitForLine("listening on", 30s), "listening on 127.0.0.1:4242");
    EXPECT_EQ(child.WaitForLine("partial", 30s), std::nullopt) << "a line is whole only with its end";
    EXPECT_EQ(child.WaitForLine("never said", 30s), std::nullopt) << "the process ended";
}

TEST(TChildProcess, WaitsThatRunOutKillTheProcess) {
    // An ignored signal stays ignored across exec, so sleep shrugs off SIGTERM too. The trap
    // precedes the echo, so seeing "started" proves it is set.
    TChildProcess child(Shell, {"-c", "trap '' TERM; echo started; exec sleep 60"});
    ASSERT_TRUE(child.WaitForLine("started", 30s));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(child.WaitForLine("never said", 100ms), std::nullopt);
    EXPECT_EQ(child.Wait(100ms), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s) << "killed, not waited for";
    // The earlier wait has already ended the process, so a zero limit still yields its status,
    // 137.
    EXPECT_EQ(child.Wait(0ms), 128 + 9) << "ended by SIGKILL";
}

TEST(TChildProcess, TerminateEndsWithSigtermAndTheDestructorEndsWhatIsLeft) {
    {
        TChildProcess child("/bin/sleep", {"60"});
        EXPECT_EQ(child.Terminate(30s), 128 + 15);
    }
    // A destructor that let sleep finish would take 60 seconds and break the 20-second bound.
    const auto start = std::chrono::steady_clock::now();
    { TChildProcess left("/bin/sleep", {"60"}); }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
}

TEST(TChildProcess, AProgramThatCannotStartIsAnErrorNamingIt) {
    try {
        // The failure must come from the constructor, before any wait.
        TChildProcess child("/nonexistent/pendencias-server", {"init"});
        ADD_FAILURE() << "started";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "cannot start /nonexistent/pendencias-server: No such file or directory");
    }
}

}  // namespace
