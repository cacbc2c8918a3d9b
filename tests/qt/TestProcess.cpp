/*
 * Runs a child program and collects what it prints. The constructor forks, connects three pipes to
 * the child's standard streams and keeps the read ends of output and error. Drain moves what has
 * arrived there into out_ and err_; WaitForLine and Wait call it in short slices up to a deadline
 * and let Reaped look for the exit in between. They share status_: once it holds a value the child
 * has been reaped, and Wait answers from it at once.
 */
#include "TestProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Close-on-exec drops the child's spare pipe ends at execv, while the dup2 copies on 0, 1 and 2
// stay open. Otherwise the child would hold the write end of its own input and never see its end.
void Pipe(int fds[2]) {
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

}  // namespace

TTestProcess::TTestProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::string& input, const std::map<std::string, std::string>& environment) {
    int in[2], out[2], err[2];
    Pipe(in);
    Pipe(out);
    Pipe(err);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied
        // from the parent.
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (!input.empty()) {
        // Small inputs (a password line) fit the pipe's buffer.
        [[maybe_unused]] ssize_t written = write(in[1], input.data(), input.size());
    }
    // Closed even without input, so a child that reads gets end of file instead of blocking.
    close(in[1]);
    outFd_ = out[0];
    errFd_ = err[0];
}

TTestProcess::~TTestProcess() {
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGTERM);
        if (!Wait(std::chrono::milliseconds(3000))) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    if (outFd_ >= 0) close(outFd_);
    if (errFd_ >= 0) close(errFd_);
}

void TTestProcess::Drain(int timeoutMs) {
    pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
    if (poll(fds, 2, timeoutMs) <= 0) return;
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
        const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) (i == 0 ? out_ : err_).append(buffer, static_cast<std::size_t>(n));
    }
}

bool TTestProcess::Reaped() {
    if (status_) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    // Output written just before the exit may still sit in the pipes; five passes take up to 5 ×
    // 4096 = 20480 bytes of each stream.
    for (int i = 0; i < 5; ++i) Drain(0);
    // A signal is reported as 128 plus its number, as shells do: SIGTERM, 15, gives 143.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

std::optional<std::string> TTestProcess::WaitForLine(const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto at = out_.find(text);
        if (at != std::string::npos) {
            const auto start = out_.rfind('\n', at);
            const auto end = out_.find('\n', at);
            // A match whose line has no newline yet is not returned; the loop drains more first.
            if (end != std::string::npos)
                return out_.substr(start == std::string::npos ? 0 : start + 1,
                                   end - (start == std::string::npos ? 0 : start + 1));
        }
        Drain(50);
        if (Reaped() && out_.find(text) == std::string::npos) return std::nullopt;
    }
    return std::nullopt;
}

std::optional<int> TTestProcess::Wait(std::chrono::milliseconds timeout) {
    if (status_) return status_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        Drain(20);
        if (Reaped()) return status_;
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    status_ = -1;
    return std::nullopt;
}

int RunToEnd(const std::string& program, const std::vector<std::string>& args, const std::string& input) {
    TTestProcess process(program, args, input);
    return process.Wait(std::chrono::seconds(30)).value_or(-1);
}
