#include "TPostgresEngine.h"

#include <chrono>
#include <random>
#include <thread>

#include "EStoreError.h"
#include "PostgresSchema.h"

namespace server {

namespace {

struct TConninfoFree {
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};

void CheckConnectionString(const std::string& conninfo) {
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
            throw EStoreError(
                "a string de conexão do banco de dados traz uma senha, que ficaria à vista na lista de processos "
                "e no arquivo de configuração: tire-a de lá e ponha-a num arquivo de senhas do libpq (~/.pgpass "
                "do usuário do serviço, ou o que PGPASSFILE indicar, com modo 0600) ou em PGPASSWORD no "
                "ambiente do serviço");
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
    : conninfo_(options.Db),
      beginWrite_("BEGIN ISOLATION LEVEL SERIALIZABLE; SET LOCAL lock_timeout = " +
                  std::to_string(options.BusyTimeoutMs) + "; LOCK TABLE received_notes IN SHARE ROW EXCLUSIVE MODE") {
    CheckConnectionString(conninfo_);
    auto connection = std::make_unique<TPostgresConnection>(conninfo_);
    if (!options.Create) CheckHasSchema(*connection, conninfo_);
    ApplyMigrations(*connection, PostgresMigrations());
    GiveBack(std::move(connection));
}

std::unique_ptr<TPostgresConnection> TPostgresEngine::TakeIdle() {
    std::lock_guard lock(poolMutex_);
    if (idle_.empty()) return nullptr;
    auto connection = std::move(idle_.back());
    idle_.pop_back();
    return connection;
}

// A connection the database closed while it waited in the pool (the
// database restarted, or an administrator ended it) shows it only when used:
// it goes, and the next is tried, down to a new one, whose failure is the
// call's.
std::unique_ptr<TPostgresConnection> TPostgresEngine::Begun(const char* begin) {
    for (;;) {
        auto connection = TakeIdle();
        const bool pooled = connection != nullptr;
        if (!pooled) connection = std::make_unique<TPostgresConnection>(conninfo_);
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
    if (connection->IsBroken()) return;
    std::lock_guard lock(poolMutex_);
    idle_.push_back(std::move(connection));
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
    auto connection = std::make_unique<TPostgresConnection>(conninfo_);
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

void TPostgresEngine::Read(const TWork& work) {
    InTransaction("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY", work);
}

void TPostgresEngine::Write(const TWork& work) {
    for (int attempt = 1;; ++attempt) {
        try {
            InTransaction(beginWrite_.c_str(), work);
            return;
        } catch (const EStoreConflict& e) {
            if (attempt == kMaxWriteAttempts)
                throw EStoreError("database " + conninfo_ + ": a write met others at once " + std::to_string(attempt) +
                                  " times and gave up; the last: " + e.what());
        }
        PauseBeforeAttempt(attempt);
    }
}

}  // namespace server
