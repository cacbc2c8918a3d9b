// A process's mark, as a lease's holder names itself: told ended only when
// it names a process of this machine and boot that is gone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "store/ProcessMark.h"

using namespace server;

namespace {

struct TMark {
    std::string Boot, Pid, Start;
    std::string Text() const { return Boot + " " + Pid + " " + Start; }
};

TMark MarkOf(const std::string& text) {
    TMark mark;
    std::istringstream(text) >> mark.Boot >> mark.Pid >> mark.Start;
    return mark;
}

TEST(ProcessMark, OnlyAProcessOfThisBootThatIsGoneIsEnded) {
    const TMark self = MarkOf(ThisProcessMark());
    ASSERT_FALSE(self.Start.empty()) << ThisProcessMark();
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string gone = std::to_string(child);
    const std::string otherBoot = "00000000-0000-0000-0000-000000000000";
    const struct {
        std::string Mark;
        bool Ended;
        const char* Why;
    } cases[] = {
        {self.Text(), false, "this process"},
        {TMark{self.Boot, self.Pid, self.Start + "1"}.Text(), true, "this pid, started at another moment"},
        {TMark{self.Boot, gone, "1"}.Text(), true, "a process waited for"},
        {TMark{otherBoot, gone, "1"}.Text(), false, "another machine or boot"},
        {TMark{otherBoot, self.Pid, self.Start + "1"}.Text(), false, "another machine's pid"},
        {"", false, "no mark"},
        {"4f2a9c", false, "a token alone"},
        {self.Boot + " -1 5", false, "no pid"},
        {self.Boot + " 12x 5", false, "a pid that is no number"},
        {self.Text() + " more", false, "more than a mark"},
    };
    for (const auto& c : cases) EXPECT_EQ(MarkedProcessEnded(c.Mark), c.Ended) << c.Why << ": " << c.Mark;
}

// A killed process not yet waited for (a zombie) has ended.
TEST(ProcessMark, AKilledProcessNotYetWaitedForIsEnded) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const std::string mark = ThisProcessMark();
        if (write(ready[1], mark.data(), mark.size()) == static_cast<ssize_t>(mark.size())) pause();
        _exit(1);
    }
    close(ready[1]);
    std::string mark(200, '\0');
    const ssize_t got = read(ready[0], mark.data(), mark.size());
    close(ready[0]);
    mark.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    const bool aliveWhileRunning = !MarkedProcessEnded(mark);
    kill(child, SIGKILL);
    siginfo_t info{};
    waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT);  // dead, not reaped
    const bool endedAsZombie = MarkedProcessEnded(mark);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(aliveWhileRunning) << mark;
    EXPECT_TRUE(endedAsZombie) << mark;
}

}  // namespace
