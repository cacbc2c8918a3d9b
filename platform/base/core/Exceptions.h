#pragma once
// Errors of the platform. Handlers report failures by throwing; the
// application's general error handling shows Exception::Message().
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// A silent abort: ends the running handler; the application's general error
// handling shows nothing for it.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

// A value could not be converted to the kind asked for.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A layout description could not be read; names the layout and the line.
class ELayoutError : public Exception {
public:
    ELayoutError(std::string layout, int line, const std::string& message)
        : Exception(layout + ":" + std::to_string(line) + ": " + message), layout_(std::move(layout)), line_(line) {}
    const std::string& Layout() const { return layout_; }
    int Line() const { return line_; }

private:
    std::string layout_;
    int line_;
};
