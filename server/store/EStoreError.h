#pragma once
// The database itself failed (cannot be opened, is locked for too long, a
// statement failed, a constraint was broken): the message names the
// database and what was being done, in the engine's words, for the log.
// Its fault says what a caller can do about it.
#include <stdexcept>
#include <string>

namespace server {

enum class TStoreFault {
    // Anything else: the server's own failure, for its log and support.
    Failed,
    // The database is there but cannot take the work now (a lock held past
    // the busy timeout, a conflict that would not clear, its connections or
    // memory full): the same call may succeed in a moment.
    Busy,
    // The database cannot be reached, is shutting down or starting, or
    // takes no writes (a standby): another server, or this one once the
    // database is back, may succeed.
    Unavailable,
    // The database answers but is not what the server needs (a table,
    // column or index missing, data or an index corrupted, the disk
    // failing): nothing succeeds until someone repairs it.
    Damaged,
};

class EStoreError : public std::runtime_error {
public:
    explicit EStoreError(const std::string& what, TStoreFault fault = TStoreFault::Failed)
        : std::runtime_error(what), fault_(fault) {}
    TStoreFault Fault() const { return fault_; }

private:
    TStoreFault fault_;
};

// A write transaction met another one at the same moment and the database
// ended it (a serialization failure or a deadlock): run again from the
// start, it finds what the other one wrote.
class EStoreConflict : public EStoreError {
public:
    explicit EStoreConflict(const std::string& what) : EStoreError(what, TStoreFault::Busy) {}
};

}  // namespace server
