#include "TPostgresConnection.h"

#include "EStoreError.h"
#include "TPostgresStatement.h"

#include <utility>

namespace server {

namespace {

// Any number will do, as long as no other program that shares the database
// takes the same advisory lock.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(4711170001)";

// The SQLSTATEs after which the same transaction, run again, may succeed.
bool IsConflict(const char* sqlState) {
    const std::string_view state = sqlState ? sqlState : "";
    return state == "40001" || state == "40P01";  // serialization_failure, deadlock_detected
}

std::string Trimmed(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

std::string PostgresPlaceholders(std::string_view sql) {
    std::string out;
    out.reserve(sql.size());
    char quote = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '?' && i + 1 < sql.size() && sql[i + 1] >= '0' && sql[i + 1] <= '9') {
            out += '$';
            continue;
        }
        out += c;
    }
    return out;
}

TPostgresConnection::TPostgresConnection(const std::string& conninfo) : name_(conninfo) {
    // dbname first, expanded as the connection string; what follows wins.
    const char* keywords[] = {"dbname", "client_encoding", "application_name", nullptr};
    const char* values[] = {conninfo.c_str(), "UTF8", "pendencias-server", nullptr};
    connection_ = PQconnectdbParams(keywords, values, 1);
    if (!connection_ || PQstatus(connection_) != CONNECTION_OK) {
        const std::string reason = connection_ ? Trimmed(PQerrorMessage(connection_)) : "out of memory";
        PQfinish(connection_);
        throw EStoreError("cannot connect to the PostgreSQL database " + name_ + ": " + reason +
                          " (a password comes from a libpq password file, ~/.pgpass or PGPASSFILE, or from "
                          "PGPASSWORD in the service's environment)");
    }
    // The server's notices ("relation already exists, skipping") are no
    // news to anyone; its errors come with the results.
    PQsetNoticeProcessor(
        connection_, [](void*, const char*) {}, nullptr);
    const char* reported = PQparameterStatus(connection_, "server_encoding");
    const std::string encoding = reported ? reported : "";
    if (encoding != "UTF8") {
        PQfinish(connection_);
        throw EStoreError("o banco de dados PostgreSQL " + name_ + " guarda os textos em " + encoding +
                          ", e o servidor precisa de UTF8 para contar caracteres (crie-o com: createdb -E UTF8 "
                          "-T template0)");
    }
}

TPostgresConnection::~TPostgresConnection() { PQfinish(connection_); }

bool TPostgresConnection::IsBroken() const { return PQstatus(connection_) != CONNECTION_OK; }

TPgResult TPostgresConnection::Checked(PGresult* raw, std::string_view doing) {
    TPgResult result(raw);
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY) return result;
    const std::string reason = Trimmed(result ? PQresultErrorMessage(result.get()) : PQerrorMessage(connection_));
    const std::string message = "database " + name_ + ": " + reason + " (" + std::string(doing.substr(0, 60)) + ")";
    if (result && IsConflict(PQresultErrorField(result.get(), PG_DIAG_SQLSTATE))) throw EStoreConflict(message);
    throw EStoreError(message);
}

void TPostgresConnection::Settle() noexcept {
    if (streaming_) std::exchange(streaming_, nullptr)->TakeTheRest();
}

void TPostgresConnection::Execute(std::string_view sql) {
    Settle();
    const std::string text(sql);
    Checked(PQexec(connection_, text.c_str()), "running: " + text);
}

void TPostgresConnection::Rollback() noexcept {
    Settle();
    if (PQtransactionStatus(connection_) != PQTRANS_IDLE) PQclear(PQexec(connection_, "ROLLBACK"));
}

void TPostgresConnection::BeginMigrations() {
    Execute("BEGIN");
    Execute(kMigrationLock);
}

int TPostgresConnection::SchemaVersion() {
    auto exists = Query("SELECT to_regclass('schema_version') IS NOT NULL");
    exists.Step();
    if (!exists.Integer(0)) return 0;
    auto version = Query("SELECT max(version) FROM schema_version");
    version.Step();
    return version.IsNull(0) ? 0 : static_cast<int>(version.Integer(0));
}

void TPostgresConnection::SetSchemaVersion(int version) {
    Execute("CREATE TABLE IF NOT EXISTS schema_version (version integer NOT NULL CHECK (version > 0))");
    Run("DELETE FROM schema_version");
    Run("INSERT INTO schema_version (version) VALUES (?1)", version);
}

void TPostgresConnection::SendPrepared(const std::string& statement, const std::vector<const char*>& parameters,
                                       std::string_view sql, TPostgresStatement& reader) {
    Settle();
    if (!PQsendQueryPrepared(connection_, statement.c_str(), static_cast<int>(parameters.size()), parameters.data(),
                             nullptr, nullptr, 1))
        throw EStoreError("database " + name_ + ": " + Trimmed(PQerrorMessage(connection_)) +
                          " (sending: " + std::string(sql.substr(0, 60)) + ")");
    PQsetSingleRowMode(connection_);
    streaming_ = &reader;
}

std::unique_ptr<TStoreStatement> TPostgresConnection::Statement(const std::string& sql) {
    auto found = prepared_.find(sql);
    if (found == prepared_.end()) {
        Settle();
        const std::string name = "s" + std::to_string(prepared_.size() + 1);
        Checked(PQprepare(connection_, name.c_str(), PostgresPlaceholders(sql).c_str(), 0, nullptr),
                "preparing: " + sql);
        found = prepared_.emplace(sql, name).first;
    }
    return std::make_unique<TPostgresStatement>(*this, found->second, found->first);
}

}  // namespace server
