#include "TPostgresEngine.h"

#include <chrono>
#include <iterator>
#include <random>
#include <thread>

#include "EStoreError.h"
#include "PostgresSchema.h"
#include "PostgresSetting.h"
#include "StoreSchema.h"

namespace server {

namespace {

struct TConninfoFree {
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};

// A pooled connection unused for this long is closed, so that a server
// after its busy hour holds no more of the database's connections than it
// uses.
constexpr auto kIdleLife = std::chrono::minutes(1);

const char* const kPasswordInSetting =
    "a string de conexão do banco de dados traz uma senha, que ficaria à vista na lista de processos e no arquivo de "
    "configuração: tire-a de lá e ponha-a num arquivo de senhas do libpq (~/.pgpass do usuário do serviço, ou o que "
    "PGPASSFILE indicar, com modo 0600) ou em PGPASSWORD no ambiente do serviço";

// Checked as text first, so that a password in a setting libpq cannot parse
// is not shown in the message that says so.
void CheckConnectionString(const std::string& conninfo) {
    if (ShownSetting(conninfo) != conninfo) throw EStoreError(kPasswordInSetting);
    char* error = nullptr;
    std::unique_ptr<PQconninfoOption, TConninfoFree> options(PQconninfoParse(conninfo.c_str(), &error));
    if (!options) {
        std::string reason = error ? error : "out of memory";
        PQfreemem(error);
        while (!reason.empty() && reason.back() == '\n') reason.pop_back();
        throw EStoreError("a conexão " + conninfo + " não é uma string de conexão do PostgreSQL: " + reason);
    }
    for (const PQconninfoOption* option = options.get(); option->keyword; ++option)
        if (std::string_view(option->keyword) == "password" && option->val && *option->val)
            throw EStoreError(kPasswordInSetting);
}

void CheckHasSchema(TPostgresConnection& connection, const std::string& conninfo) {
    if (connection.SchemaVersion() == 0)
        throw EStoreError("o banco de dados " + conninfo +
                          " não tem as tabelas do servidor (crie-as com: pendencias-server init --db " + conninfo +
                          ")");
}

// A pause that grows with the attempts, at random so that two writers that
// met do not meet again.
void PauseBeforeAttempt(int attempt) {
    thread_local std::minstd_rand random{std::random_device{}()};
    const int most = 1 << std::min(attempt, 6);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(1, most)(random)));
}

constexpr auto kSessionLockPatience = std::chrono::seconds(1);

// A staged write's single statements (the COPY of a whole file, its merge)
// grow with the file: they may go without a word from the database for
// far longer than a call's.
constexpr std::chrono::milliseconds kStagedResponseTimeout = std::chrono::minutes(10);

class TAdvisoryLock : public TSessionLock {
public:
    explicit TAdvisoryLock(std::unique_ptr<TPostgresConnection> connection) : connection_(std::move(connection)) {}

private:
    // Closing the connection releases the lock.
    std::unique_ptr<TPostgresConnection> connection_;
};

}  // namespace

// The writes' turn is the lock on received_notes in a mode that excludes
// itself and no reader; LOCK TABLE takes no snapshot, so the transaction's
// snapshot comes after the lock, once the write before has committed.
TPostgresEngine::TPostgresEngine(const TStoreOptions& options)
    : conninfo_(PostgresConninfo(options.Db)),
      beginWrite_("BEGIN ISOLATION LEVEL SERIALIZABLE; SET LOCAL lock_timeout = " +
                  std::to_string(options.BusyTimeoutMs) + "; LOCK TABLE received_notes IN SHARE ROW EXCLUSIVE MODE"),
      busyTimeout_(options.BusyTimeoutMs),
      responseTimeout_(options.ResponseTimeoutMs),
      maxConnections_(options.MaxConnections) {
    CheckConnectionString(conninfo_);
    // A migration may rebuild an index of every note: no limit for it.
    auto connection = std::make_unique<TPostgresConnection>(conninfo_, std::chrono::milliseconds::zero());
    if (!options.Create) CheckHasSchema(*connection, conninfo_);
    ApplyMigrations(*connection, PostgresMigrations());
    CheckSchemaIsWhole(*connection,
                       {.ColumnsOf = "SELECT column_name::text FROM information_schema.columns WHERE table_schema = "
                                     "current_schema() AND table_name = ?1",
                        .IndexOn = "SELECT tablename::text FROM pg_indexes WHERE schemaname = current_schema() AND "
                                   "indexname = ?1"});
    connection->SetResponseTimeout(responseTimeout_);
    open_ = 1;
    GiveBack(std::move(connection));
}

std::unique_ptr<TPostgresConnection> TPostgresEngine::Take(bool& pooled) {
    std::unique_lock lock(poolMutex_);
    const bool free = given_.wait_for(lock, busyTimeout_, [this] {
        return !idle_.empty() || maxConnections_ == 0 || open_ < maxConnections_;
    });
    if (!free)
        throw EStoreError("database " + conninfo_ + ": all " + std::to_string(maxConnections_) +
                              " connections (--db-connections) stayed in use for " +
                              std::to_string(busyTimeout_.count()) + " ms",
                          TStoreFault::Busy);
    pooled = !idle_.empty();
    if (pooled) {
        auto connection = std::move(idle_.back().Connection);
        idle_.pop_back();
        return connection;
    }
    ++open_;
    lock.unlock();
    try {
        return std::make_unique<TPostgresConnection>(conninfo_, responseTimeout_);
    } catch (...) {
        Forget();
        throw;
    }
}

void TPostgresEngine::Forget() {
    {
        std::lock_guard lock(poolMutex_);
        --open_;
    }
    given_.notify_one();
}

std::vector<TPostgresEngine::TIdleConnection> TPostgresEngine::TakeStale(std::chrono::steady_clock::time_point now) {
    std::vector<TIdleConnection> stale;
    std::size_t count = 0;
    while (count < idle_.size() && now - idle_[count].Since > kIdleLife) ++count;
    stale.assign(std::make_move_iterator(idle_.begin()), std::make_move_iterator(idle_.begin() + count));
    idle_.erase(idle_.begin(), idle_.begin() + count);
    open_ -= static_cast<unsigned>(stale.size());
    return stale;
}

// The stale connections close outside the lock: a goodbye to a database
// gone silent may take a while.
void TPostgresEngine::ReleaseIdleMemory() {
    std::vector<TIdleConnection> stale;
    {
        std::lock_guard lock(poolMutex_);
        stale = TakeStale(std::chrono::steady_clock::now());
    }
    if (!stale.empty()) given_.notify_all();
}

// A connection the database closed while it waited in the pool (the
// database restarted, or an administrator ended it) shows it only when used:
// it goes, and the next is tried, down to a new one, whose failure is the
// call's.
std::unique_ptr<TPostgresConnection> TPostgresEngine::Begun(const char* begin) {
    for (;;) {
        bool pooled = false;
        auto connection = Take(pooled);
        try {
            connection->Execute(begin);
            return connection;
        } catch (const EStoreError&) {
            const bool lost = connection->IsBroken();
            GiveBack(std::move(connection));
            if (!pooled || !lost) throw;
        }
    }
}

// Back in the pool outside any transaction, whatever failed.
void TPostgresEngine::GiveBack(std::unique_ptr<TPostgresConnection> connection) {
    connection->Rollback();
    if (connection->IsBroken()) {
        connection.reset();
        Forget();
        return;
    }
    std::vector<TIdleConnection> stale;
    {
        std::lock_guard lock(poolMutex_);
        const auto now = std::chrono::steady_clock::now();
        stale = TakeStale(now);
        idle_.push_back({std::move(connection), now});
    }
    given_.notify_all();
}

void TPostgresEngine::InTransaction(const char* begin, const TWork& work) {
    auto connection = Begun(begin);
    try {
        work(*connection);
        connection->Execute("COMMIT");
    } catch (...) {
        GiveBack(std::move(connection));
        throw;
    }
    GiveBack(std::move(connection));
}

// The keepalives are the database's side of the connection (they do nothing
// over a Unix socket, where the peer is on the same machine anyway). The
// lock is tried for a short while: the connection of a holder killed a
// moment ago still holds it until the database has seen it end.
std::unique_ptr<TSessionLock> TPostgresEngine::TrySessionLock(const std::string& name) {
    auto connection = std::make_unique<TPostgresConnection>(conninfo_, responseTimeout_);
    connection->Execute(
        "SET tcp_keepalives_idle = 60; SET tcp_keepalives_interval = 10; SET tcp_keepalives_count = 6; "
        "SET idle_session_timeout = 0");
    const auto giveUpAt = std::chrono::steady_clock::now() + kSessionLockPatience;
    for (;;) {
        bool taken = false;
        {
            auto query = connection->Query("SELECT pg_try_advisory_lock(hashtextextended(?1, 0))", name);
            taken = query.Step() && query.Integer(0) != 0;
        }
        if (taken) return std::make_unique<TAdvisoryLock>(std::move(connection));
        if (std::chrono::steady_clock::now() >= giveUpAt) return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

EStoreError TPostgresEngine::GaveUp(int attempts, const EStoreConflict& last) const {
    return EStoreError("database " + conninfo_ + ": a write met others at once " + std::to_string(attempts) +
                           " times and gave up; the last: " + last.what(),
                       TStoreFault::Busy);
}

void TPostgresEngine::StagedWrite(const TStage& stage, const TWork& merge) {
    auto connection = Begun("BEGIN ISOLATION LEVEL REPEATABLE READ");
    connection->SetResponseTimeout(kStagedResponseTimeout);
    try {
        const bool merging = stage(*connection);
        connection->Execute("COMMIT");
        for (int attempt = 1; merging; ++attempt) {
            try {
                connection->Execute(beginWrite_);
                merge(*connection);
                connection->Execute("COMMIT");
                break;
            } catch (const EStoreConflict& e) {
                connection->Rollback();
                if (attempt == kMaxWriteAttempts) throw GaveUp(attempt, e);
            }
            PauseBeforeAttempt(attempt);
        }
    } catch (...) {
        DiscardStage(std::move(connection));
        throw;
    }
    DiscardStage(std::move(connection));
}

// The stage's tables go with the connection's session; a connection that
// cannot drop them is not kept.
void TPostgresEngine::DiscardStage(std::unique_ptr<TPostgresConnection> connection) {
    connection->Rollback();
    connection->SetResponseTimeout(responseTimeout_);
    try {
        connection->Execute("DISCARD TEMP");
        GiveBack(std::move(connection));
    } catch (const EStoreError&) {
        connection.reset();
        Forget();
    }
}

void TPostgresEngine::Read(const TWork& work) {
    InTransaction("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY", work);
}

void TPostgresEngine::Write(const TWork& work) {
    for (int attempt = 1;; ++attempt) {
        try {
            InTransaction(beginWrite_.c_str(), work);
            return;
        } catch (const EStoreConflict& e) {
            if (attempt == kMaxWriteAttempts) throw GaveUp(attempt, e);
        }
        PauseBeforeAttempt(attempt);
    }
}

}  // namespace server
