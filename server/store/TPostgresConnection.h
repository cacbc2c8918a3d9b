#pragma once
// One libpq connection to the store's PostgreSQL database, in UTF-8 both
// ways, with a cache of its prepared statements (keyed by SQL text, so every
// query is prepared once per connection). Results come back in binary, the
// rows of a statement streaming in as the database sends them (libpq's
// single-row mode): no round trip per row, no text to parse, and the first
// rows are read while the database is still sending the rest.
// The schema's version is the schema_version table's one row; the
// migrations run under a transaction-level advisory lock, so that servers
// started together on a new database migrate it one after the other.
#include <libpq-fe.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "TStoreConnection.h"

namespace server {

class TPostgresStatement;

struct TPgResultFree {
    void operator()(PGresult* result) const { PQclear(result); }
};
using TPgResult = std::unique_ptr<PGresult, TPgResultFree>;

class TPostgresConnection : public TStoreConnection {
public:
    static constexpr std::chrono::milliseconds kDefaultResponseTimeout{20000};

    // conninfo: a libpq connection string, which the engine has checked
    // holds no password. Fails with EStoreError naming it when the server
    // cannot be reached or refuses the login, or the database does not keep
    // its texts in UTF-8 (lengths would count bytes).
    //
    // responseTimeout: how long a statement may go without a word from the
    // database (its result, or its next row) before the connection is given
    // up and the statement fails with an Unavailable EStoreError: the answer
    // to a database whose process is stopped, or whose machine answers TCP
    // but nothing more. Zero: no limit.
    explicit TPostgresConnection(const std::string& conninfo,
                                 std::chrono::milliseconds responseTimeout = kDefaultResponseTimeout);
    ~TPostgresConnection() override;
    TPostgresConnection(const TPostgresConnection&) = delete;
    TPostgresConnection& operator=(const TPostgresConnection&) = delete;

    const std::string& Name() const override { return name_; }
    // The host (or socket folder) and port of the server it reached, of
    // those the setting lists.
    std::string Endpoint() const;
    void Execute(std::string_view sql) override;
    void Rollback() noexcept override;
    void CopyIn(const std::string& copy, const TNextChunk& next) override;
    void BeginMigrations() override;
    int SchemaVersion() override;
    void SetSchemaVersion(int version) override;

    // Whether the connection is lost (the server went away, or went silent
    // past the response timeout): it is no use any more.
    bool IsBroken() const;

    void SetResponseTimeout(std::chrono::milliseconds timeout) { responseTimeout_ = timeout; }

    // Sends the prepared statement with its parameters as texts (null for
    // SQL NULL), its rows to come one by one, in binary, to reader. Only one
    // statement's rows can be coming at a time: any other command first has
    // the reader before take the rest of its rows in.
    void SendPrepared(const std::string& statement, const std::vector<const char*>& parameters, std::string_view sql,
                      TPostgresStatement& reader);
    // The next result of the statement being read; nullptr after its last,
    // or when it did not come within the response timeout.
    PGresult* NextResult() noexcept;
    // reader has read its last result.
    void StreamEnded(const TPostgresStatement& reader) {
        if (streaming_ == &reader) streaming_ = nullptr;
    }

    // result, checked: raises for a failed one, naming what was being done:
    // EStoreConflict for a serialization failure or deadlock, EStoreError
    // for any other failure.
    TPgResult Checked(PGresult* result, std::string_view doing);

protected:
    std::unique_ptr<TStoreStatement> Statement(const std::string& sql) override;

private:
    // Before another command: the rows still coming are taken in by their
    // statement.
    void Settle() noexcept;
    // Waits, up to the response timeout, until a result can be taken without
    // blocking; false when none came, the connection then given up.
    bool AwaitResult() noexcept;
    // The result of the command sent (the first failed one of several, or
    // the last): PQexec's, bounded by the response timeout.
    PGresult* SentCommandResult() noexcept;

    PGconn* connection_ = nullptr;
    std::string name_;
    std::chrono::milliseconds responseTimeout_;
    bool silent_ = false;                                    // went silent past the response timeout
    std::unordered_map<std::string, std::string> prepared_;  // SQL text -> statement name
    TPostgresStatement* streaming_ = nullptr;                // whose rows are still coming
};

// The SQL text with the ?1, ?2... of the store's statements as PostgreSQL's
// $1, $2...; quoted texts and names are left as they are.
std::string PostgresPlaceholders(std::string_view sql);

}  // namespace server
