/*
 * Runs the real server binary as a child process for tests and talks to it through pipes. The
 * constructor makes a temporary folder, fills the database with one short command after another
 * through Run, then leaves a `serve` child running and learns its port from the first line it
 * prints. Spawn starts every child, and WaitFor polls for its end against a deadline. The serving
 * child's pid stays in pid_, where -1 means there is none to stop, so Stop and Kill may be called
 * again without harm.
 */
#include "TServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

struct TChild {
    pid_t Pid;
    int In, Out;
};

// Starts the server binary with args; its stdin and stdout are pipes.
TChild Spawn(const std::vector<std::string>& args) {
    int in[2], out[2];
    // Close-on-exec keeps the child from holding the parent's pipe ends, without which it would
    // never see the end of its stdin. The dup2 copies on 0 and 1 don't inherit the flag and
    // survive execv.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        std::vector<char*> argv{const_cast<char*>(PM_SERVER_PATH)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(PM_SERVER_PATH, argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    return {pid, in[1], out[0]};
}

// The exit status, or nullopt when limit passed first.
std::optional<int> WaitFor(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        // A child ended by a signal has no exit status and gives -1, which differs from nullopt,
        // still running at the deadline.
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
}

// Everything the child writes on stdout until it has written a line, or limit.
std::string FirstLine(int fd, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string text;
    while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd watch{fd, POLLIN, 0};
        // Waiting in steps of 50 ms brings the loop back to the deadline check even when the child
        // stays silent.
        if (::poll(&watch, 1, 50) <= 0) continue;
        char chunk[256];
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got <= 0) break;
        text.append(chunk, static_cast<std::size_t>(got));
    }
    return text;
}

}  // namespace

TServerProcess::TServerProcess() {
    ::signal(SIGPIPE, SIG_IGN);  // a child that dies early must not end the test with it
    std::string pattern = (std::filesystem::temp_directory_path() / "pm-wire-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    const std::string db = folder_ + "/pendencias.db";
    // Few hash iterations: the tests log in often, and the strength of the
    // hash is not what they are about.
    Run({"init", "--db", db, "--password-iterations", "1000"}, "");
    Run({"seed-demo", "--db", db, "--operator", "demo"}, std::string(DemoPassword) + "\n");
    Run({"add-operator", "--db", db, "--login", "leitor", "--may-open"}, std::string(LeitorPassword) + "\n");
    Run({"add-operator", "--db", db, "--login", "nada"}, std::string(NadaPassword) + "\n");

    const TChild child = Spawn({"serve", "--db", db, "--port", "0"});
    ::close(child.In);
    // Stored before the first line is read, so that Kill can reach the child if the start fails;
    // the destructor doesn't run when the constructor throws.
    pid_ = child.Pid;
    const std::string line = FirstLine(child.Out, 20s);
    ::close(child.Out);
    const std::string prefix = "listening on 127.0.0.1:";
    if (line.rfind(prefix, 0) != 0) {
        Kill();
        throw std::runtime_error("the server did not start: " + line);
    }
    // stoi stops at the first character that is no digit, so "40123\n" gives 40123.
    port_ = static_cast<std::uint16_t>(std::stoi(line.substr(prefix.size())));
}

TServerProcess::~TServerProcess() {
    if (pid_ > 0) Stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void TServerProcess::Run(const std::vector<std::string>& args, const std::string& input) {
    const TChild child = Spawn(args);
    if (!input.empty() && ::write(child.In, input.data(), input.size()) < 0) throw std::runtime_error("write failed");
    ::close(child.In);
    ::close(child.Out);
    const auto status = WaitFor(child.Pid, 60s);
    if (!status) ::kill(child.Pid, SIGKILL);
    // An empty optional compares unequal to 0, so a timeout throws just as a failing exit status
    // does.
    if (status != 0) throw std::runtime_error("pendencias-server " + args.at(0) + " failed");
}

int TServerProcess::Stop() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    auto status = WaitFor(pid_, 10s);
    if (!status) {
        ::kill(pid_, SIGKILL);
        WaitFor(pid_, 10s);
    }
    pid_ = -1;
    // Holds the result of the first wait only: a child that needed SIGKILL gives -1.
    return status.value_or(-1);
}

void TServerProcess::Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    WaitFor(pid_, 10s);
    pid_ = -1;
}
