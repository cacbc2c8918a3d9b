#pragma once
// The database itself failed (cannot be opened, is locked for too long, a
// statement failed, a constraint was broken): the message names the
// database and what was being done.
#include <stdexcept>
#include <string>

namespace server {

class EStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A write transaction met another one at the same moment and the database
// ended it (a serialization failure or a deadlock): run again from the
// start, it finds what the other one wrote.
class EStoreConflict : public EStoreError {
public:
    using EStoreError::EStoreError;
};

}  // namespace server
