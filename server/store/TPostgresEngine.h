#pragma once
// The store in a PostgreSQL database that any number of servers share. Each
// operation takes a connection of its own from a pool (made as needed up to
// MaxConnections, kept for the next, closed after a minute unused; a call
// that finds every connection taken waits for one up to the busy timeout; a
// connection the database dropped is not kept, and one it dropped while
// waiting in the pool is replaced before the call uses it).
// Reads run in a REPEATABLE READ READ ONLY transaction, which sees one
// moment of the database, all of them at once. Writes take turns, whichever
// server runs them: each begins by waiting, up to the busy timeout, for the
// database's lock on received_notes that writes take, and only then takes
// its snapshot, so it sees all that the write before it wrote. Without
// turns, SERIALIZABLE alone ends one of two writes that meet, and a
// continuous import makes the conclusions of its pairs lose every time (a
// long import would lose to them likewise). Writes still run SERIALIZABLE,
// and one that the database ends anyway (meeting what another program
// writes) runs again from the start, a few times at most, after a short
// random pause. No lock of the server's own is taken: the database's lock,
// its transactions and its UNIQUE and CHECK constraints keep a closing
// concluded once, every note concluded once and every closing moved on
// once, whichever server does it.
#include <chrono>
#include <condition_variable>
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
    // Closes the connections unused for a minute.
    void ReleaseIdleMemory() override;
    bool StepsInProcess() const override { return false; }
    bool StagesWrites() const override { return true; }
    // The stage runs REPEATABLE READ; a merge that meets another write at
    // once runs again, the stage's tables still there.
    void StagedWrite(const TStage& stage, const TWork& merge) override;
    bool HasSessionLocks() const override { return true; }
    // An advisory lock on a 64-bit hash of name, on a connection outside the
    // pool that the database watches with TCP keepalives, so that it frees
    // the lock of a machine that vanished within minutes, and never ends
    // for being idle. Tried for up to a second before giving null, for a
    // holder killed a moment before, whose end the database has yet to see.
    std::unique_ptr<TSessionLock> TrySessionLock(const std::string& name) override;

private:
    struct TIdleConnection {
        std::unique_ptr<TPostgresConnection> Connection;
        std::chrono::steady_clock::time_point Since;
    };

    // An idle connection, or a new one when the bound leaves room; waits for
    // one given back up to the busy timeout, then fails with a Busy
    // EStoreError. pooled: whether it waited in the pool.
    std::unique_ptr<TPostgresConnection> Take(bool& pooled);
    // A connection that is gone for good (lost, or failed to be made).
    void Forget();
    // A connection in a transaction begun by begin.
    std::unique_ptr<TPostgresConnection> Begun(const char* begin);
    void GiveBack(std::unique_ptr<TPostgresConnection> connection);
    // Runs work in one transaction begun by begin; on any failure rolls it
    // back and raises.
    void InTransaction(const char* begin, const TWork& work);
    // The failure of a write that met others at once attempts times.
    EStoreError GaveUp(int attempts, const EStoreConflict& last) const;
    void DiscardStage(std::unique_ptr<TPostgresConnection> connection);

    // The pool's connections unused since before now - kIdleLife, oldest
    // first, out of it.
    std::vector<TIdleConnection> TakeStale(std::chrono::steady_clock::time_point now);

    std::string conninfo_;
    std::string beginWrite_;
    std::chrono::milliseconds busyTimeout_;
    std::chrono::milliseconds responseTimeout_;
    unsigned maxConnections_;
    std::mutex poolMutex_;
    std::condition_variable given_;      // a connection was given back or closed
    unsigned open_ = 0;                  // in use or idle
    std::vector<TIdleConnection> idle_;  // the last given back last
};

}  // namespace server
