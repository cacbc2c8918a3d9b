#pragma once
// One run of a prepared statement on a PostgreSQL connection: the arguments
// go as texts (PostgreSQL gives each the type its place in the statement
// asks for), the rows come back in binary, all in one reply, and are read in
// place. A truth value reads as the integer 0 or 1, as SQLite keeps it.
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

private:
    void Set(int index, std::optional<std::string> value);
    void Execute();
    // The column's bytes in the current row; fails for a column or row
    // that is not there.
    std::string_view Bytes(int column) const;
    [[noreturn]] void FailColumn(int column, const char* wanted) const;

    TPostgresConnection& connection_;
    const std::string& name_;
    const std::string& sql_;
    std::vector<std::optional<std::string>> parameters_;
    TPgResult result_;
    // Of result_, read once: the pending list reads 100,000 rows of them.
    int rows_ = 0;
    std::vector<Oid> types_;
    int row_ = -1;
};

}  // namespace server
