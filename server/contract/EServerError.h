#pragma once
#include <stdexcept>
#include <string>

#include "wire/RpcErrorCode.h"

namespace server {

// A failure reported to the client as an error reply with this text and
// code. Refusals of calls are raised with their catalogue entry
// (ServerMessages.h: Refusal<Id>); a failure raised with a text alone,
// such as an admin command's, carries the generic code Refused.
// Not the platform's Exception, the desktop's errors for its user: a platform error inside the server stays internal.
class EServerError : public std::runtime_error {
public:
    explicit EServerError(const std::string& text, TRpcErrorCode code = TRpcErrorCode::Refused)
        : std::runtime_error(text), code_(code) {}
    TRpcErrorCode Code() const { return code_; }

private:
    TRpcErrorCode code_;
};

}  // namespace server
