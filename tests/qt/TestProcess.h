#pragma once
// A child process for end-to-end tests: started with arguments, optional
// text on its standard input and extra environment, its output collected.
// Every wait is bounded; the destructor kills what is still running.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

class TTestProcess {
public:
    TTestProcess(const std::string& program, const std::vector<std::string>& args, const std::string& input = {},
                 const std::map<std::string, std::string>& environment = {});
    ~TTestProcess();
    TTestProcess(const TTestProcess&) = delete;
    TTestProcess& operator=(const TTestProcess&) = delete;

    // Waits for the first line of standard output that contains text;
    // nullopt when the process ended or the time ran out first.
    std::optional<std::string> WaitForLine(const std::string& text, std::chrono::milliseconds timeout);
    // Waits for the exit; nullopt when the time ran out (the process is
    // killed then).
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    const std::string& Out() const { return out_; }
    const std::string& Err() const { return err_; }

private:
    void Drain(int timeoutMs);
    // Whether the process has ended; records its status.
    bool Reaped();

    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    std::string out_;
    std::string err_;
    std::optional<int> status_;
};

// Runs a program to its end (bounded) and gives its exit code, or -1.
int RunToEnd(const std::string& program, const std::vector<std::string>& args, const std::string& input = {});
