#pragma once
#include <stdexcept>
#include <string>

namespace server {

// The authenticated operator a connection acts for, with their rights.
struct TOperator {
    std::string Login;
    bool MayOpenScreen = false;
    bool MayConclude = false;
};

// A failure reported to the client as an error reply with this text.
class EServerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace server
