#pragma once
#include <stdexcept>

namespace server {

// A failure reported to the client as an error reply with this text.
// Not the platform's Exception, the desktop's errors for its user: a platform error inside the server stays internal.
class EServerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace server
