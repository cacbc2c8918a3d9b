#pragma once
// A test script did not match what the program did: a dialog came that was
// not answered, a modal form waited with the script run out, a control to
// click does not exist. Deliberately not a std::exception, so that the
// application's error handling (which handles std::exception) cannot
// swallow it: it always reaches the test.
#include <string>

class EScriptFailure {
public:
    explicit EScriptFailure(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const { return message_; }

private:
    std::string message_;
};
