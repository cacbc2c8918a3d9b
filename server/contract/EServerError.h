#pragma once
#include <stdexcept>

namespace server {

// A failure reported to the client as an error reply with this text.
// Not the platform's Exception (what the desktop shows its user), so that no platform error leaks to a client.
class EServerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace server
