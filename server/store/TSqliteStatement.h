#pragma once
// One run of a prepared statement taken from a connection's cache: binds the
// arguments, steps through the rows, and on destruction resets the statement
// and clears its bindings so the cache can hand it out again.
#include "TStoreConnection.h"

struct sqlite3_stmt;

namespace server {

class TSqliteConnection;

class TSqliteStatement : public TStoreStatement {
public:
    TSqliteStatement(TSqliteConnection& connection, sqlite3_stmt* statement);
    ~TSqliteStatement() override;
    TSqliteStatement(const TSqliteStatement&) = delete;
    TSqliteStatement& operator=(const TSqliteStatement&) = delete;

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
    TSqliteConnection& connection_;
    sqlite3_stmt* statement_;
};

}  // namespace server
