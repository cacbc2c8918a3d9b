#pragma once
// A message on the wire that cannot be taken: malformed msgpack, a frame over
// the size limit, a message of the wrong shape, a value of an unsupported
// kind or a text that is not UTF-8. MsgId is the request's id when it could
// be read, so that the error reply can name the request it answers.
#include <cstdint>
#include <optional>
#include <string>

#include "core/Exceptions.h"

class EWireError : public Exception {
public:
    explicit EWireError(const std::string& message, std::optional<std::uint32_t> msgId = std::nullopt)
        : Exception(message), msgId_(msgId) {}
    std::optional<std::uint32_t> MsgId() const { return msgId_; }

private:
    std::optional<std::uint32_t> msgId_;
};
