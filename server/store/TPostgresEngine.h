#pragma once
// The store in a PostgreSQL database that any number of servers share. Each
// operation takes a connection of its own from a pool (made as needed, kept
// for the next; a connection the server dropped is not kept). Reads run in a
// REPEATABLE READ READ ONLY transaction, which sees one moment of the
// database. Writes run SERIALIZABLE: what two servers write at the same
// moment comes out as if one had written after the other, and PostgreSQL
// ends the one that cannot; that write is run again from the start, a few
// times at most, after a short random pause. No lock of the server's own is
// taken: the database's transactions and its UNIQUE and CHECK constraints
// keep a closing concluded once, every note concluded once and every closing
// moved on once, whichever server does it.
#include <mutex>
#include <vector>

#include "TPostgresConnection.h"
#include "TStoreEngine.h"

namespace server {

// How many times a write runs before its conflicts are taken as a failure.
constexpr int kMaxWriteAttempts = 30;

class TPostgresEngine : public TStoreEngine {
public:
    // Fails with EStoreError for a connection string that is not one, that
    // holds a password (a password goes in a libpq password file or the
    // service's environment, never in a setting that shows in the process
    // list or a config file), or a database without the store's schema
    // when Create is false.
    explicit TPostgresEngine(const TStoreOptions& options);

    const std::string& Name() const override { return conninfo_; }
    void Read(const TWork& work) override;
    void Write(const TWork& work) override;
    void ReleaseIdleMemory() override {}

private:
    std::unique_ptr<TPostgresConnection> Take();
    void GiveBack(std::unique_ptr<TPostgresConnection> connection);
    // Runs work in one transaction begun by begin; on any failure rolls it
    // back and raises.
    void InTransaction(const char* begin, const TWork& work);

    std::string conninfo_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<TPostgresConnection>> idle_;
};

}  // namespace server
