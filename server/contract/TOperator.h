#pragma once
#include <string>

namespace server {

// The authenticated operator a connection acts for, with their rights.
struct TOperator {
    std::string Login;
    bool MayOpenScreen = false;
    bool MayConclude = false;
};

}  // namespace server
