#pragma once
// One run of a prepared statement taken from a connection's cache: binds the
// arguments, steps through the rows, and on destruction resets the statement
// and clears its bindings so the cache can hand it out again.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

struct sqlite3_stmt;

namespace server {

class TSqliteConnection;

class TSqliteStatement {
public:
    TSqliteStatement(TSqliteConnection& connection, sqlite3_stmt* statement);
    ~TSqliteStatement();
    TSqliteStatement(TSqliteStatement&& other) noexcept
        : connection_(other.connection_), statement_(std::exchange(other.statement_, nullptr)) {}
    TSqliteStatement(const TSqliteStatement&) = delete;
    TSqliteStatement& operator=(const TSqliteStatement&) = delete;

    // Parameters count from 1, as in the SQL text's ?1, ?2...
    void Bind(int index, std::string_view text);
    void Bind(int index, const std::string& text) { Bind(index, std::string_view(text)); }
    void Bind(int index, const char* text) { Bind(index, std::string_view(text)); }
    void Bind(int index, std::int64_t value);
    void Bind(int index, int value) { Bind(index, std::int64_t{value}); }
    void Bind(int index, bool value) { Bind(index, std::int64_t{value ? 1 : 0}); }
    void Bind(int index, double value);
    void Bind(int index, std::optional<double> value);
    void BindNull(int index);

    // True while there is a row to read; false once the statement is done.
    bool Step();
    // Steps to the end; fails when the statement yields a row.
    void Run();

    // Columns count from 0. A text stays valid until the next Step.
    bool IsNull(int column) const;
    std::string_view Text(int column) const;
    std::int64_t Integer(int column) const;
    double Double(int column) const;
    std::optional<double> OptionalDouble(int column) const;

private:
    TSqliteConnection& connection_;
    sqlite3_stmt* statement_;
};

}  // namespace server
