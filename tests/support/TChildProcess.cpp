/*
 * Starts a program with fork and execve and drives its three standard streams from the caller's
 * own thread. There is no reader thread: output moves while a wait runs. The waits alternate
 * Reaped, which collects the exit status without blocking, with Pump, which polls the pipes for a
 * short slice. status_ is the shared mark of a finished process: once it is set, pid_ is neither
 * signalled nor waited for again.
 */
#include "TChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <thread>

extern char** environ;

namespace {

using TClock = std::chrono::steady_clock;

struct TPipe {
    int Read = -1, Write = -1;
};

TPipe MakePipe(const std::string& program) {
    int fds[2];
    // O_CLOEXEC keeps these descriptors out of the executed program; the copies dup2 makes on 0, 1
    // and 2 do not carry the flag and stay open.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot start " + program + ": pipe: " + std::strerror(errno));
    return {fds[0], fds[1]};
}

void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// The -1 left behind makes a second Close harmless and lets poll skip the descriptor.
void Close(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// "NAME=value" texts: this process's environment with extra put over it.
std::vector<std::string> EnvironmentWith(const TChildProcess::TEnvironment& extra) {
    TChildProcess::TEnvironment merged;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        const std::size_t equals = text.find('=');
        // The split is at the first equals sign, so a value may contain more of them.
        if (equals != std::string_view::npos) merged[std::string(text.substr(0, equals))] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : extra) merged[name] = value;
    std::vector<std::string> texts;
    for (const auto& [name, value] : merged) texts.push_back(name + "=" + value);
    return texts;
}

// The pointers lead into texts' own buffers, so texts must stay alive and unchanged until execve,
// which also needs the closing null pointer.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 137.
int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// A deadline already past gives 0, never a negative number, which poll would take as a wait
// without limit.
int MillisecondsUntil(TClock::time_point deadline, int most) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, most));
}

// Text after the last newline is left for a later call, so a half-arrived line, such as one cut
// inside a port number, is not returned.
std::optional<std::string> CompleteLineWith(const std::string& output, const std::string& text) {
    std::size_t start = 0;
    for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string_view line(output.data() + start, end - start);
        if (line.find(text) != std::string_view::npos) return std::string(line);
    }
    return std::nullopt;
}

}  // namespace

TChildProcess::TChildProcess(const std::string& program, const std::vector<std::string>& args, std::string input,
                             const TEnvironment& environment)
    : input_(std::move(input)) {
    ::signal(SIGPIPE, SIG_IGN);
    // Everything the child needs is made before fork: after it, in a
    // process with threads, only async-signal-safe calls are allowed.
    std::vector<std::string> argTexts{program};
    argTexts.insert(argTexts.end(), args.begin(), args.end());
    std::vector<std::string> envTexts = EnvironmentWith(environment);
    const std::vector<char*> argv = Pointers(argTexts), envp = Pointers(envTexts);
    const TPipe in = MakePipe(program), out = MakePipe(program), err = MakePipe(program),
                execFailure = MakePipe(program);

    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("cannot start " + program + ": fork: " + std::strerror(errno));
    if (pid_ == 0) {
        ::dup2(in.Read, 0);
        ::dup2(out.Write, 1);
        ::dup2(err.Write, 2);
        ::execve(program.c_str(), argv.data(), envp.data());
        // errno is saved before write can change it. _exit then leaves without running the exit
        // handlers and stdio flushes copied from the parent.
        const int error = errno;
        [[maybe_unused]] const ssize_t ignored = ::write(execFailure.Write, &error, sizeof error);
        ::_exit(127);
    }
    // The parent has to drop the child's ends: while it held a write end itself, the matching read
    // end would never report end of file.
    for (int fd : {in.Read, out.Write, err.Write, execFailure.Write}) ::close(fd);
    inFd_ = in.Write;
    outFd_ = out.Read;
    errFd_ = err.Read;
    for (int fd : {inFd_, outFd_, errFd_}) SetNonBlocking(fd);
    // With no input, the child sees end of file on its standard input at once.
    if (input_.empty()) Close(inFd_);

    // The failure pipe closes on a successful exec; an errno comes through it
    // when exec failed.
    pollfd watch{execFailure.Read, POLLIN, 0};
    int error = 0;
    // A closed pipe also wakes poll, but read then gives 0 bytes, which means exec succeeded. Ten
    // seconds without either counts as started.
    const bool failed = ::poll(&watch, 1, 10'000) == 1 && ::read(execFailure.Read, &error, sizeof error) > 0;
    ::close(execFailure.Read);
    if (failed) {
        // A constructor that throws gets no destructor call, so the child is reaped and the pipes
        // are closed here.
        Wait(std::chrono::seconds(10));
        CloseAll();
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(error));
    }
}

TChildProcess::~TChildProcess() {
    if (pid_ > 0 && !status_) Terminate(std::chrono::seconds(3));
    CloseAll();
}

void TChildProcess::CloseAll() {
    Close(inFd_);
    Close(outFd_);
    Close(errFd_);
}

// Reads until the pipe is empty, which relies on the descriptor being non-blocking. End of file or
// a real error closes it and ends the loop; EINTR simply tries again.
void TChildProcess::ReadAvailable(int& fd, std::string& into) {
    char buffer[8192];
    while (fd >= 0) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            into.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            Close(fd);
        } else if (errno == EAGAIN) {
            return;
        }
    }
}

void TChildProcess::WriteAvailable() {
    while (inFd_ >= 0 && written_ < input_.size()) {
        const ssize_t put = ::write(inFd_, input_.data() + written_, input_.size() - written_);
        if (put > 0) {
            written_ += static_cast<std::size_t>(put);
        } else if (errno == EAGAIN) {
            return;
        } else if (errno != EINTR) {
            Close(inFd_);  // the child closed its input: what is left is not wanted
        }
    }
    // Reached when the whole input is written or the pipe is gone; closing tells the child that no
    // more comes.
    Close(inFd_);
}

void TChildProcess::Pump(int timeoutMs) {
    pollfd watch[3] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}, {inFd_, POLLOUT, 0}};
    // With all three descriptors closed poll merely sleeps for the timeout, which keeps the
    // waiting loops from spinning.
    if (::poll(watch, 3, timeoutMs) <= 0) return;
    if (watch[0].revents) ReadAvailable(outFd_, out_);
    if (watch[1].revents) ReadAvailable(errFd_, err_);
    if (watch[2].revents) WriteAvailable();
}

bool TChildProcess::Reaped() {
    if (status_) return true;
    int status = 0;
    // WNOHANG returns 0 while the child still runs. Once it has ended, the output left in the
    // pipes is collected before anyone sees the status.
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    status_ = ExitCode(status);
    Close(inFd_);
    ReadAvailable(outFd_, out_);
    ReadAvailable(errFd_, err_);
    return true;
}

std::optional<std::string> TChildProcess::WaitForLine(const std::string& text, std::chrono::milliseconds limit) {
    const auto deadline = TClock::now() + limit;
    for (;;) {
        // The end is checked before the search, so a line printed just before the exit is still
        // found.
        const bool ended = Reaped();
        if (auto line = CompleteLineWith(out_, text)) return line;
        if (ended || TClock::now() >= deadline) return std::nullopt;
        // poll does not watch for the exit itself, so slices of at most 50 ms bound how late it is
        // noticed.
        Pump(MillisecondsUntil(deadline, 50));
    }
}

std::optional<int> TChildProcess::Wait(std::chrono::milliseconds limit) {
    const auto deadline = TClock::now() + limit;
    while (!Reaped()) {
        if (TClock::now() >= deadline) {
            Kill();
            return std::nullopt;
        }
        Pump(MillisecondsUntil(deadline, 20));
    }
    return status_;
}

std::optional<int> TChildProcess::Terminate(std::chrono::milliseconds limit) {
    if (!status_) ::kill(pid_, SIGTERM);
    return Wait(limit);
}

void TChildProcess::Kill() {
    if (status_) return;
    ::kill(pid_, SIGKILL);
    // SIGKILL cannot be caught; the bound is only against a process stuck
    // in the kernel, which is then left behind rather than waited for.
    const auto deadline = TClock::now() + std::chrono::seconds(10);
    while (!Reaped() && TClock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TCommandLine Launched(const std::vector<std::string>& launcher, const std::string& program,
                      const std::vector<std::string>& args) {
    if (launcher.empty()) return {program, args};
    // Launcher {taskset, -c, 0-2} gives Program taskset and Args -c, 0-2, program, then args.
    TCommandLine line{launcher.front(), {launcher.begin() + 1, launcher.end()}};
    line.Args.push_back(program);
    line.Args.insert(line.Args.end(), args.begin(), args.end());
    return line;
}
