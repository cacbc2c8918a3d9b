#pragma once
// One connection to the store's database, as the store's operations use it
// whatever the engine: SQL text with its arguments bound to ?1, ?2...,
// rows read column by column, scripts run whole. The SQL the operations
// write is what both engines read alike; each engine's connection adapts
// what they spell apart (the PostgreSQL one numbers its parameters $1, $2...).
// A connection is used by one thread at a time.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "EStoreError.h"

namespace server {

// One run of a statement: its arguments, then its rows. The engine's part.
class TStoreStatement {
public:
    virtual ~TStoreStatement() = default;

    // Parameters count from 1, as in the SQL text's ?1, ?2...
    virtual void BindText(int index, std::string_view text) = 0;
    virtual void BindInteger(int index, std::int64_t value) = 0;
    virtual void BindDouble(int index, double value) = 0;
    virtual void BindNull(int index) = 0;

    // True while there is a row to read; false once the statement is done.
    virtual bool Step() = 0;
    // Runs a statement that yields no rows (fails when it yields one);
    // returns the rows it changed.
    virtual int Run() = 0;

    // Columns count from 0. A text stays valid until the next Step. A
    // truth value reads as the integer 0 or 1.
    virtual bool IsNull(int column) const = 0;
    virtual std::string_view Text(int column) const = 0;
    virtual std::int64_t Integer(int column) const = 0;
    virtual double Double(int column) const = 0;
};

// A statement with its arguments bound, as Query gives it.
class TStoreQuery {
public:
    explicit TStoreQuery(std::unique_ptr<TStoreStatement> statement) : statement_(std::move(statement)) {}

    void Bind(int index, std::string_view text) { statement_->BindText(index, text); }
    void Bind(int index, const std::string& text) { statement_->BindText(index, text); }
    void Bind(int index, const char* text) { statement_->BindText(index, text); }
    void Bind(int index, std::int64_t value) { statement_->BindInteger(index, value); }
    void Bind(int index, int value) { statement_->BindInteger(index, value); }
    void Bind(int index, bool value) { statement_->BindInteger(index, value ? 1 : 0); }
    void Bind(int index, double value) { statement_->BindDouble(index, value); }
    void Bind(int index, std::optional<double> value) {
        if (value)
            statement_->BindDouble(index, *value);
        else
            statement_->BindNull(index);
    }

    bool Step() { return statement_->Step(); }
    int Run() { return statement_->Run(); }

    bool IsNull(int column) const { return statement_->IsNull(column); }
    std::string_view Text(int column) const { return statement_->Text(column); }
    std::int64_t Integer(int column) const { return statement_->Integer(column); }
    double Double(int column) const { return statement_->Double(column); }
    std::optional<double> OptionalDouble(int column) const {
        if (IsNull(column)) return std::nullopt;
        return Double(column);
    }

private:
    std::unique_ptr<TStoreStatement> statement_;
};

class TStoreConnection {
public:
    virtual ~TStoreConnection() = default;

    // The database as messages name it: the file, or the connection string.
    virtual const std::string& Name() const = 0;

    // Runs SQL text that may hold several statements and takes no
    // arguments (schema scripts, transaction control).
    virtual void Execute(std::string_view sql) = 0;
    // Ends an open transaction without raising: for the way out of a
    // failure, where the database may already have ended it itself.
    virtual void Rollback() noexcept = 0;

    // Runs copy, a COPY ... FROM STDIN in text form, its data the chunks
    // next fills (each a whole number of lines) until it gives false: rows
    // in one stream, no round trip per row. Only an engine that stages
    // writes (TStoreEngine::StagesWrites) has it; others fail.
    using TNextChunk = std::function<bool(std::string& chunk)>;
    virtual void CopyIn(const std::string& copy, const TNextChunk& /*next*/) {
        throw EStoreError("database " + Name() + ": COPY is not for this engine (" + copy.substr(0, 40) + ")");
    }

    // The schema's version, which the migrations keep (Migrations.h): 0 for
    // a database without the store's schema. BeginMigrations opens the
    // write transaction in which they run, which no other process that
    // migrates the same database shares.
    virtual void BeginMigrations() = 0;
    virtual int SchemaVersion() = 0;
    virtual void SetSchemaVersion(int version) = 0;

    // sql with args bound to ?1, ?2...
    template <class... TArgs>
    TStoreQuery Query(const std::string& sql, const TArgs&... args) {
        TStoreQuery query(Statement(sql));
        int index = 0;
        (query.Bind(++index, args), ...);
        return query;
    }

    // Runs a statement that yields no rows; returns the rows it changed.
    template <class... TArgs>
    int Run(const std::string& sql, const TArgs&... args) {
        return Query(sql, args...).Run();
    }

protected:
    // A statement for sql, ready for its arguments; prepared once per
    // connection.
    virtual std::unique_ptr<TStoreStatement> Statement(const std::string& sql) = 0;
};

}  // namespace server
