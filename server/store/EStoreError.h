#pragma once
// The database itself failed (cannot be opened, is locked for too long, a
// statement failed, a constraint was broken): the message names the
// database file and what was being done.
#include <stdexcept>
#include <string>

namespace server {

class EStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace server
