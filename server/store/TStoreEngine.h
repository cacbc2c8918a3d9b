#pragma once
// Where the store's operations run. An engine gives each read and each write
// a connection of its own and one transaction; the store's operations are
// written once, over TStoreConnection, for both engines: SQLite
// (TSqliteEngine.h), the default, and PostgreSQL (TPostgresEngine.h), which
// several servers can share.
#include <functional>
#include <memory>
#include <string>

#include "TStoreConnection.h"

namespace server {

// The store setting (--db, the config file's db): a file for SQLite, or for
// PostgreSQL a libpq connection URI, postgresql://... or postgres://... in
// any case, or libpq's keyword=value form (PostgresSetting.h).
struct TStoreOptions {
    std::string Db;
    bool Create = false;       // make the store when it does not exist
    int BusyTimeoutMs = 5000;  // how long to wait for another process's lock, or for a free connection
    // PostgreSQL: the most connections the server keeps open at once, its
    // session locks apart; 0: no bound.
    unsigned MaxConnections = 0;
    // PostgreSQL: how long a statement may go without a word from the
    // database before its connection is given up (TPostgresConnection.h).
    int ResponseTimeoutMs = 20000;
};

enum class TStoreEngineKind { Sqlite, Postgres };

// A lock on a name that the database itself frees when the connection that
// holds it ends, however its process ended; released when destroyed.
class TSessionLock {
public:
    virtual ~TSessionLock() = default;
};

TStoreEngineKind EngineOf(std::string_view db);

class TStoreEngine {
public:
    using TWork = std::function<void(TStoreConnection&)>;

    virtual ~TStoreEngine() = default;

    // The database as messages name it.
    virtual const std::string& Name() const = 0;

    // Runs work in a read transaction: it sees the database as it stood at
    // one moment, whatever is written meanwhile.
    virtual void Read(const TWork& work) = 0;
    // Runs work in a write transaction, whole or not at all. A write that
    // meets another at the same moment may be run again from the start, so
    // work keeps nothing from an earlier run: what it gives back, it sets
    // anew each time.
    virtual void Write(const TWork& work) = 0;

    // Whether the engine stages a large write (StagedWrite) rather than run
    // it whole in one write transaction: PostgreSQL, whose writes take
    // turns with every server's, does; SQLite, fast enough in one, does not.
    virtual bool StagesWrites() const = 0;
    // Runs stage on a connection of its own in a transaction that is no
    // write's turn (it fills temporary tables only that connection sees and
    // reads the database as of one moment), then, when stage gives true,
    // merge in a write transaction on the same connection, as Write runs
    // it; the temporary tables go at the end. Only where StagesWrites.
    using TStage = std::function<bool(TStoreConnection&)>;
    virtual void StagedWrite(const TStage& stage, const TWork& merge) = 0;

    // Memory the connections that are not working now can do without goes
    // back.
    virtual void ReleaseIdleMemory() = 0;
    // Whether a query's steps are this process's own work (SQLite's), which
    // a second thread can share, rather than a database server's.
    virtual bool StepsInProcess() const = 0;

    // Whether the engine has session locks: PostgreSQL's advisory locks do;
    // SQLite keeps no lock past a transaction.
    virtual bool HasSessionLocks() const = 0;
    // The lock on name, held on a connection of its own, or null when
    // another connection (of this server or another) holds it, or the
    // engine has none. Fails with EStoreError when the database cannot be
    // reached.
    virtual std::unique_ptr<TSessionLock> TrySessionLock(const std::string& name) = 0;
};

// Opens the engine the setting names and brings its schema up to date.
// Fails with EStoreError when the store does not exist (and Create is
// false), is none of ours, or has a newer schema than this program knows.
std::unique_ptr<TStoreEngine> OpenStoreEngine(const TStoreOptions& options);

}  // namespace server
