// A process's mark, as a lease's holder names itself: told ended only when
// it names a process of this machine that is gone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "store/ProcessMark.h"

using namespace server;

namespace {

// The five fields parted by single spaces, as ThisProcessMark writes them. A case changes one or
// two of them and Text() joins them again, so the rest stays true of the running process.
struct TMark {
    std::string Machine, Boot, Space, Pid, Start;
    std::string Text() const { return Machine + " " + Boot + " " + Space + " " + Pid + " " + Start; }
};

// A field that is missing stays empty. Start is read last, so a Start with text in it means that
// all five were there, which is what the test asserts first.
TMark MarkOf(const std::string& text) {
    TMark mark;
    std::istringstream(text) >> mark.Machine >> mark.Boot >> mark.Space >> mark.Pid >> mark.Start;
    return mark;
}

TEST(ProcessMark, OnlyAProcessOfThisMachineThatIsGoneIsEnded) {
    const TMark self = MarkOf(ThisProcessMark());
    ASSERT_FALSE(self.Start.empty()) << ThisProcessMark();
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    // _exit and not exit: the child must not run the exit handlers or flush the buffers it copied
    // from the test process.
    if (child == 0) _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string gone = std::to_string(child);
    const std::string otherId = "00000000000000000000000000000000";
    const auto with = [&self](auto change) {
        TMark mark = self;
        change(mark);
        return mark.Text();
    };
    // Without a machine id the mark carries "-", and two cases change sides. "-" with the pid that
    // is gone is then this machine's own mark, so it has ended; and a different Boot no longer
    // proves a restart, since it could come from another machine.
    const bool hasMachineId = self.Machine != "-";
    const struct {
        std::string Mark;
        bool Ended;
        const char* Why;
    } cases[] = {
        {self.Text(), false, "this process"},
        {with([](TMark& m) { m.Start += "1"; }), true, "this pid, started at another moment"},
        {with([&](TMark& m) { m.Pid = gone, m.Start = "1"; }), true, "a process waited for"},
        {with([&](TMark& m) { m.Boot = otherId; }), hasMachineId, "this machine before it restarted"},
        {with([&](TMark& m) { m.Machine = otherId; }), false, "another machine"},
        {with([&](TMark& m) { m.Machine = "-", m.Pid = gone; }), !hasMachineId, "a machine without an id"},
        {with([&](TMark& m) { m.Machine = "-", m.Boot = otherId; }), false, "a machine without an id, before"},
        {with([&](TMark& m) { m.Space = "pid:[1]", m.Pid = gone; }), false, "another process namespace"},
        {"", false, "no mark"},
        {"4f2a9c", false, "a token alone"},
        {with([](TMark& m) { m.Pid = "-1"; }), false, "no pid"},
        {with([](TMark& m) { m.Pid = "12x"; }), false, "a pid that is no number"},
        {self.Text() + " more", false, "more than a mark"},
    };
    for (const auto& c : cases) EXPECT_EQ(MarkedProcessEnded(c.Mark), c.Ended) << c.Why << ": " << c.Mark;
}

// A killed process not yet waited for (a zombie) has ended.
TEST(ProcessMark, AKilledProcessNotYetWaitedForIsEnded) {
    // The child sends its own mark through the pipe, so once the parent has read it the child is
    // known to be running.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // After a whole write the child sleeps in pause() until it is killed; after a short one it
        // leaves at once.
        const std::string mark = ThisProcessMark();
        if (write(ready[1], mark.data(), mark.size()) == static_cast<ssize_t>(mark.size())) pause();
        _exit(1);
    }
    // With the parent's write end open, read would wait forever if the child died without writing;
    // closed, it returns 0 and the mark is left empty.
    close(ready[1]);
    std::string mark(200, '\0');
    const ssize_t got = read(ready[0], mark.data(), mark.size());
    close(ready[0]);
    mark.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    const bool aliveWhileRunning = !MarkedProcessEnded(mark);
    kill(child, SIGKILL);
    siginfo_t info{};
    // WNOWAIT waits for the death but leaves the child a zombie. A plain wait would free the pid,
    // and the next check would see a process that is gone, which the test above covers.
    waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT);  // dead, not reaped
    const bool endedAsZombie = MarkedProcessEnded(mark);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(aliveWhileRunning) << mark;
    EXPECT_TRUE(endedAsZombie) << mark;
}

}  // namespace
