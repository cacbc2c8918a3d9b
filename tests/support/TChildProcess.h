#pragma once
// A child process for tests and benchmarks: started with arguments, optional
// text on its standard input and extra environment; its standard output and
// error are collected while any wait runs. Every wait has a time limit: a
// process that outlives a wait for its exit is killed, and so is one still
// running when the object goes (SIGTERM, then SIGKILL). Starting a child
// ignores SIGPIPE in this process, so that a child that ends before reading
// its input does not end the test with it.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

class TChildProcess {
public:
    using TEnvironment = std::map<std::string, std::string>;

    // Throws std::runtime_error naming program when it cannot be started.
    TChildProcess(const std::string& program, const std::vector<std::string>& args, std::string input = {},
                  const TEnvironment& environment = {});
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    // The first complete line of standard output that contains text;
    // nullopt when the process ended or the time ran out first.
    std::optional<std::string> WaitForLine(const std::string& text, std::chrono::milliseconds limit);
    // The exit code (128 + the signal's number when a signal ended it);
    // nullopt when the time ran out, and the process is killed then.
    std::optional<int> Wait(std::chrono::milliseconds limit);
    // SIGTERM, then Wait(limit).
    std::optional<int> Terminate(std::chrono::milliseconds limit);
    // SIGKILL, and the process reaped.
    void Kill();

    // For reading the process's own figures (/proc/<pid>/status).
    pid_t Pid() const { return pid_; }
    const std::string& Out() const { return out_; }
    const std::string& Err() const { return err_; }

private:
    // Feeds standard input and collects the output for up to timeoutMs.
    void Pump(int timeoutMs);
    void ReadAvailable(int& fd, std::string& into);
    void WriteAvailable();
    // Whether the process has ended; records its status and the rest of
    // its output.
    bool Reaped();
    void CloseAll();

    pid_t pid_ = -1;
    int inFd_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    std::string input_;
    std::size_t written_ = 0;
    std::string out_;
    std::string err_;
    std::optional<int> status_;
};

struct TCommandLine {
    std::string Program;
    std::vector<std::string> Args;
};

// program with args run under launcher, a command that runs the program and
// arguments that follow it (taskset -c 0-2, runuser -u postgres --); program
// and args themselves when launcher is empty.
TCommandLine Launched(const std::vector<std::string>& launcher, const std::string& program,
                      const std::vector<std::string>& args);
