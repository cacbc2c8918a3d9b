#include "PasswordInput.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>

#include "contract/EServerError.h"

namespace server {

namespace {

// Turns the terminal's echo off for its lifetime.
class TEchoOff {
public:
    TEchoOff() {
        if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~TEchoOff() {
        if (active_) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    }
    TEchoOff(const TEchoOff&) = delete;
    TEchoOff& operator=(const TEchoOff&) = delete;

private:
    termios saved_{};
    bool active_ = false;
};

std::string ReadLine(const std::string& what) {
    std::string line;
    if (!std::getline(std::cin, line)) throw EServerError("nenhuma senha informada: " + what + " terminou antes");
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::string AskTerminal(const std::string& prompt) {
    std::cerr << prompt << std::flush;
    TEchoOff quiet;
    std::string password = ReadLine("o terminal");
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
