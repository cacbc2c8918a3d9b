#pragma once
// One SQLite connection to the store's file, with the pragmas every
// connection of the store needs and a cache of its prepared statements
// (keyed by SQL text, so every query is prepared once per connection).
// A connection is used by one thread at a time.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "TSqliteStatement.h"

struct sqlite3;
struct sqlite3_stmt;

namespace server {

class TSqliteConnection {
public:
    enum class TMode { OpenExisting, Create };

    TSqliteConnection(const std::filesystem::path& file, TMode mode, int busyTimeoutMs);
    ~TSqliteConnection();
    TSqliteConnection(const TSqliteConnection&) = delete;
    TSqliteConnection& operator=(const TSqliteConnection&) = delete;

    // Runs SQL text that may hold several statements and takes no
    // arguments (schema scripts, pragmas, transaction control).
    void Execute(std::string_view sql);
    // Ends an open transaction without raising: for the way out of a failure,
    // where SQLite may already have rolled it back itself.
    void Rollback() noexcept;
    // Frees what SQLite holds for this connection and can do without: the
    // pages of its cache not in use.
    void ReleaseMemory() noexcept;

    // The cached prepared statement for sql, with args bound to ?1, ?2...
    template <class... TArgs>
    TSqliteStatement Query(const std::string& sql, const TArgs&... args) {
        TSqliteStatement statement(*this, Prepared(sql));
        int index = 0;
        (statement.Bind(++index, args), ...);
        return statement;
    }

    // Runs a statement that yields no rows; returns the rows it changed.
    template <class... TArgs>
    int Run(const std::string& sql, const TArgs&... args) {
        Query(sql, args...).Run();
        return Changes();
    }

    int Changes() const;
    std::int64_t LastInsertRowId() const;
    int UserVersion();

    const std::filesystem::path& File() const { return file_; }
    // Raises EStoreError for a failed SQLite call, naming the file and doing.
    [[noreturn]] void Fail(std::string_view doing) const;

private:
    sqlite3_stmt* Prepared(const std::string& sql);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace server
