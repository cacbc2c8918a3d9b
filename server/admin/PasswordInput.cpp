#include "PasswordInput.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iostream>
#include <iterator>

#include "contract/EServerError.h"

namespace server {

namespace {

// The signals that end a command at its prompt: Ctrl-C, a kill, the
// terminal closing, Ctrl-\.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::size_t kSignalCount = std::size(kEndingSignals);

// What the handler needs, set before it is installed and read only by it.
termios gTerminalBefore{};
struct sigaction gHandlersBefore[kSignalCount];

// Puts the terminal back as it was and lets the signal do what it did
// before: only async-signal-safe calls (tcsetattr, sigaction, raise). The
// signal is blocked while this runs, so the raised one arrives, under the
// former handler, as soon as this returns.
extern "C" void RestoreTerminalAndResignal(int signal) {
    const int savedErrno = errno;
    tcsetattr(STDIN_FILENO, TCSANOW, &gTerminalBefore);
    for (std::size_t i = 0; i < kSignalCount; ++i)
        if (kEndingSignals[i] == signal) sigaction(signal, &gHandlersBefore[i], nullptr);
    raise(signal);
    errno = savedErrno;
}

// Turns the terminal's echo off for its lifetime, and back on should a
// signal end the program meanwhile, which would otherwise leave the user's
// shell typing blind.
class TEchoOff {
public:
    TEchoOff() {
        if (tcgetattr(STDIN_FILENO, &gTerminalBefore) != 0) return;
        struct sigaction restore {};
        restore.sa_handler = RestoreTerminalAndResignal;
        sigemptyset(&restore.sa_mask);
        for (std::size_t i = 0; i < kSignalCount; ++i) sigaction(kEndingSignals[i], &restore, &gHandlersBefore[i]);
        termios quiet = gTerminalBefore;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        if (!active_) RestoreHandlers();
    }
    ~TEchoOff() {
        if (!active_) return;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &gTerminalBefore);
        RestoreHandlers();
    }
    TEchoOff(const TEchoOff&) = delete;
    TEchoOff& operator=(const TEchoOff&) = delete;

private:
    static void RestoreHandlers() {
        for (std::size_t i = 0; i < kSignalCount; ++i) sigaction(kEndingSignals[i], &gHandlersBefore[i], nullptr);
    }

    bool active_ = false;
};

std::string ReadLine(const std::string& what) {
    std::string line;
    if (!std::getline(std::cin, line)) throw EServerError("nenhuma senha informada: " + what + " terminou antes");
    // Input with CRLF line ends leaves the CR behind getline; kept, it would silently become part
    // of the password.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::string AskTerminal(const std::string& prompt) {
    std::cerr << prompt << std::flush;
    TEchoOff quiet;
    std::string password = ReadLine("o terminal");
    // With echo off the user's Enter does not show, so the cursor is moved to the next line here.
    std::cerr << '\n';
    return password;
}

}  // namespace

std::string ReadNewPassword(const std::string& login) {
    std::string password;
    if (isatty(STDIN_FILENO)) {
        password = AskTerminal("Senha do operador " + login + ": ");
        if (AskTerminal("Repita a senha: ") != password) throw EServerError("as duas senhas digitadas são diferentes");
    } else {
        password = ReadLine("a entrada padrão");
    }
    if (password.empty()) throw EServerError("a senha não pode ser vazia");
    return password;
}

std::string ReadPassword(const std::string& prompt) {
    return isatty(STDIN_FILENO) ? AskTerminal(prompt) : ReadLine("a entrada padrão");
}

}  // namespace server
