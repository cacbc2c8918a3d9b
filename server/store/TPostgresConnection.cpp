#include "TPostgresConnection.h"

#include "EStoreError.h"
#include "PostgresFaults.h"
#include "TPostgresStatement.h"

#include <poll.h>

#include <cerrno>
#include <utility>

namespace server {

namespace {

// Any number will do, as long as no other program that shares the database
// takes the same advisory lock.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(4711170001)";

std::string Trimmed(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// What a call sees when the database or the path to it goes silent
// (docs/server.md, "PostgreSQL"): a connection is given up after 5 s; sent
// data unacknowledged for 10 s ends the connection; an idle connection is
// probed after 10 s, every 3 s, and ended after 3 probes unanswered, so
// that a pooled connection to a vanished machine is gone within 20 s.
// Of the hosts a setting lists, the one that takes writes: after a standby
// is promoted, the next connection finds it, and never the old primary come
// back as a standby.
constexpr std::pair<const char*, const char*> kConnectionBounds[] = {
    {"connect_timeout", "5"},
    {"tcp_user_timeout", "10000"},
    {"keepalives", "1"},
    {"keepalives_idle", "10"},
    {"keepalives_interval", "3"},
    {"keepalives_count", "3"},
    {"target_session_attrs", "read-write"},
};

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

TPostgresConnection::TPostgresConnection(const std::string& conninfo, std::chrono::milliseconds responseTimeout)
    : name_(conninfo), responseTimeout_(responseTimeout) {
    // libpq takes the last value of a keyword: the bounds come before dbname,
    // which expands to the connection string, so that the setting may change
    // them; the encoding and the name come after it and stay.
    std::vector<const char*> keywords, values;
    for (const auto& [keyword, value] : kConnectionBounds) {
        keywords.push_back(keyword);
        values.push_back(value);
    }
    keywords.insert(keywords.end(), {"dbname", "client_encoding", "application_name", nullptr});
    values.insert(values.end(), {conninfo.c_str(), "UTF8", "pendencias-server", nullptr});
    connection_ = PQconnectdbParams(keywords.data(), values.data(), 1);
    if (!connection_ || PQstatus(connection_) != CONNECTION_OK) {
        const std::string reason = connection_ ? Trimmed(PQerrorMessage(connection_)) : "sem memória";
        // Where a password comes from is news only when one was asked for.
        const bool wantedPassword = connection_ && PQconnectionNeedsPassword(connection_);
        PQfinish(connection_);
        throw EStoreError("não foi possível conectar ao banco de dados PostgreSQL " + name_ + ": " + reason +
                              (wantedPassword ? " (a senha vem de um arquivo de senhas do libpq, ~/.pgpass ou o que "
                                                "PGPASSFILE indicar, ou de PGPASSWORD no ambiente do serviço)"
                                              : ""),
                          TStoreFault::Unavailable);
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

std::string TPostgresConnection::Endpoint() const {
    const char* host = PQhost(connection_);
    const char* port = PQport(connection_);
    return std::string(host ? host : "") + ":" + (port ? port : "");
}

bool TPostgresConnection::IsBroken() const { return silent_ || PQstatus(connection_) != CONNECTION_OK; }

bool TPostgresConnection::AwaitResult() noexcept {
    if (silent_) return false;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + responseTimeout_;
    while (PQisBusy(connection_)) {
        int waitMs = -1;
        if (responseTimeout_.count() > 0) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                silent_ = true;
                return false;
            }
            waitMs = static_cast<int>(left.count());
        }
        pollfd socket{PQsocket(connection_), POLLIN, 0};
        if (poll(&socket, 1, waitMs) < 0 && errno != EINTR) return true;  // PQgetResult reports the failure
        if (!PQconsumeInput(connection_)) return true;
    }
    return true;
}

PGresult* TPostgresConnection::NextResult() noexcept { return AwaitResult() ? PQgetResult(connection_) : nullptr; }

PGresult* TPostgresConnection::SentCommandResult() noexcept {
    PGresult* kept = nullptr;
    while (PGresult* next = NextResult()) {
        const ExecStatusType status = kept ? PQresultStatus(kept) : PGRES_COMMAND_OK;
        if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE) {
            PQclear(next);
            continue;
        }
        PQclear(kept);
        kept = next;
    }
    if (silent_) {
        PQclear(kept);
        return nullptr;
    }
    return kept;
}

TPgResult TPostgresConnection::Checked(PGresult* raw, std::string_view doing) {
    TPgResult result(raw);
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY) return result;
    if (silent_)
        throw EStoreError("database " + name_ + ": no answer for " + std::to_string(responseTimeout_.count()) +
                              " ms, the connection given up (" + std::string(doing.substr(0, 60)) + ")",
                          TStoreFault::Unavailable);
    const std::string reason = Trimmed(result ? PQresultErrorMessage(result.get()) : PQerrorMessage(connection_));
    const std::string message = "database " + name_ + ": " + reason + " (" + std::string(doing.substr(0, 60)) + ")";
    const char* reported = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
    const std::string_view sqlState = reported ? reported : "";
    if (IsPostgresConflict(sqlState)) throw EStoreConflict(message);
    throw EStoreError(message, PostgresFault(sqlState, IsBroken()));
}

void TPostgresConnection::Settle() noexcept {
    if (streaming_) std::exchange(streaming_, nullptr)->TakeTheRest();
}

void TPostgresConnection::Execute(std::string_view sql) {
    Settle();
    const std::string text(sql);
    const bool sent = !silent_ && PQsendQuery(connection_, text.c_str());
    Checked(sent ? SentCommandResult() : nullptr, "running: " + text);
}

void TPostgresConnection::Rollback() noexcept {
    Settle();
    if (IsBroken() || PQtransactionStatus(connection_) == PQTRANS_IDLE) return;
    if (PQsendQuery(connection_, "ROLLBACK")) PQclear(SentCommandResult());
}

// libpq sends the data as the socket takes it (blocking mode); the result,
// the database's word on every row, comes after the end.
void TPostgresConnection::CopyIn(const std::string& copy, const TNextChunk& next) {
    Settle();
    const bool sent = !silent_ && PQsendQuery(connection_, copy.c_str());
    PGresult* started = sent && AwaitResult() ? PQgetResult(connection_) : nullptr;
    if (!started || PQresultStatus(started) != PGRES_COPY_IN) {
        Checked(started ? started : SentCommandResult(), "running: " + copy);
        throw EStoreError("database " + name_ + ": no COPY began (" + copy.substr(0, 60) + ")");
    }
    PQclear(started);
    std::string chunk;
    while (next(chunk)) {
        if (PQputCopyData(connection_, chunk.data(), static_cast<int>(chunk.size())) != 1) break;
        chunk.clear();
    }
    if (PQputCopyEnd(connection_, nullptr) != 1 && !IsBroken()) PQputCopyEnd(connection_, "the data could not be sent");
    Checked(SentCommandResult(), "running: " + copy);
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
    if (silent_) Checked(nullptr, "sending: " + std::string(sql));
    if (!PQsendQueryPrepared(connection_, statement.c_str(), static_cast<int>(parameters.size()), parameters.data(),
                             nullptr, nullptr, 1))
        throw EStoreError("database " + name_ + ": " + Trimmed(PQerrorMessage(connection_)) +
                              " (sending: " + std::string(sql.substr(0, 60)) + ")",
                          PostgresFault("", IsBroken()));
    PQsetSingleRowMode(connection_);
    streaming_ = &reader;
}

std::unique_ptr<TStoreStatement> TPostgresConnection::Statement(const std::string& sql) {
    auto found = prepared_.find(sql);
    if (found == prepared_.end()) {
        Settle();
        const std::string name = "s" + std::to_string(prepared_.size() + 1);
        const bool sent =
            !silent_ && PQsendPrepare(connection_, name.c_str(), PostgresPlaceholders(sql).c_str(), 0, nullptr);
        Checked(sent ? SentCommandResult() : nullptr, "preparing: " + sql);
        found = prepared_.emplace(sql, name).first;
    }
    return std::make_unique<TPostgresStatement>(*this, found->second, found->first);
}

}  // namespace server
