#pragma once
// One run of a prepared statement on a PostgreSQL connection: the arguments
// go as texts (PostgreSQL gives each the type its place in the statement
// asks for), the rows come back in binary, one result each as the database
// sends them, and are read in place. A truth value reads as the integer 0 or
// 1, as SQLite keeps it. While its rows are coming, the statement holds the
// connection; when another command needs it first, the statement takes the
// rest of its rows in, so both go on as on SQLite, where several statements
// may be stepped at once.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "TPostgresConnection.h"

namespace server {

class TPostgresStatement : public TStoreStatement {
public:
    // name: the prepared statement's; sql: its text, for messages. Both
    // outlive the statement (the connection's cache holds them).
    TPostgresStatement(TPostgresConnection& connection, const std::string& name, const std::string& sql)
        : connection_(connection), name_(name), sql_(sql) {}
    // Reads whatever of its rows is still coming, so that the connection is
    // free again.
    ~TPostgresStatement() override;
    TPostgresStatement(const TPostgresStatement&) = delete;
    TPostgresStatement& operator=(const TPostgresStatement&) = delete;

    void BindText(int index, std::string_view text) override;
    void BindInteger(int index, std::int64_t value) override;
    void BindDouble(int index, double value) override;
    void BindNull(int index) override;

    bool Step() override;
    int Run() override;

    bool IsNull(int column) const override;
    std::string_view Text(int column) const override;
    std::int64_t Integer(int column) const override;
    double Double(int column) const override;

    // The connection is needed for another command: every result still
    // coming is taken in now, to be stepped through later.
    void TakeTheRest() noexcept;

private:
    void Set(int index, std::optional<std::string> value);
    void Send();
    // The next result, taken in before or coming now; nullptr after the last.
    TPgResult Next();
    // Reads and drops every result still coming.
    void Finish() noexcept;
    // The column's bytes in the current row; fails for a column or row
    // that is not there.
    std::string_view Bytes(int column) const;
    [[noreturn]] void FailColumn(int column, const char* wanted) const;

    TPostgresConnection& connection_;
    const std::string& name_;
    const std::string& sql_;
    std::vector<std::optional<std::string>> parameters_;
    bool sent_ = false, coming_ = false, done_ = false;
    std::deque<TPgResult> takenIn_;
    TPgResult result_;  // the current row, or after the last the final result
    bool onRow_ = false;
    // The columns' types, read once: the pending list reads 100,000 rows.
    std::vector<Oid> types_;
};

}  // namespace server
