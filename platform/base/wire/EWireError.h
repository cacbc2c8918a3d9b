#pragma once
// A message on the wire that cannot be taken: malformed msgpack, a frame over
// the size limit, a message of the wrong shape, a value of an unsupported
// kind or a text that is not UTF-8. MsgId is the request's id when it could
// be read, so that the error reply can name the request it answers; a text
// that is not UTF-8 also carries where it was found, so that a server can
// answer it as the bad argument it is rather than as an unreadable request.
#include <cstdint>
#include <optional>
#include <string>

#include "core/Exceptions.h"

// The first invalid byte of a text, counted from the text's start, and the
// request method and argument (from 1) that hold the text, empty and 0 while
// not yet known.
struct TWireTextFault {
    std::string Method;
    std::uint32_t Argument = 0;
    std::size_t Byte = 0;
};

class EWireError : public Exception {
public:
    explicit EWireError(const std::string& message, std::optional<std::uint32_t> msgId = std::nullopt,
                        std::optional<TWireTextFault> textFault = std::nullopt)
        : Exception(message), msgId_(msgId), textFault_(textFault) {}
    std::optional<std::uint32_t> MsgId() const { return msgId_; }
    const std::optional<TWireTextFault>& TextFault() const { return textFault_; }

private:
    std::optional<std::uint32_t> msgId_;
    std::optional<TWireTextFault> textFault_;
};
