/*
 * Times what libpq alone needs for a query that the constructor prepares and Run executes on the
 * same connection. Run sends the two parameters, drains every result and hands each row to Read,
 * which adds up rows and bytes. Failures end in Fail, whose exception carries the connection's
 * last message.
 */
#include "BarePostgresSelect.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

#include "store/AwaitingNotesQuery.h"
#include "store/TPostgresConnection.h"

namespace bench {

TBarePostgresSelect::TBarePostgresSelect(const std::string& uri, TRows rows)
    : uri_(uri), rows_(rows), connection_(PQconnectdb(uri.c_str())) {
    if (PQstatus(connection_) != CONNECTION_OK) Fail("connecting");
    PGresult* prepared = PQprepare(connection_, "awaiting",
                                   server::PostgresPlaceholders(server::kAwaitingNotesQuery).c_str(), 0, nullptr);
    // The status is taken before PQclear frees the result; the error text belongs to the
    // connection and outlives it.
    const bool ok = PQresultStatus(prepared) == PGRES_COMMAND_OK;
    PQclear(prepared);
    if (!ok) Fail("preparing the awaiting notes' query");
}

TBarePostgresSelect::~TBarePostgresSelect() { PQfinish(connection_); }

// Every column read in place, as the store reads it.
void TBarePostgresSelect::Read(const PGresult* result, int row, TSelectTotals& totals) {
    ++totals.Rows;
    for (int column = 0, columns = PQnfields(result); column < columns; ++column) {
        if (PQgetisnull(result, row, column)) continue;
        benchmark::DoNotOptimize(PQgetvalue(result, row, column));
        totals.Bytes += static_cast<std::size_t>(PQgetlength(result, row, column));
    }
}

TSelectTotals TBarePostgresSelect::Run(const std::string& company, const std::string& ie) {
    const char* values[] = {company.c_str(), ie.c_str()};
    // Null formats send the parameters as text; the final 1 asks for binary columns.
    if (!PQsendQueryPrepared(connection_, "awaiting", 2, values, nullptr, nullptr, 1))
        Fail("sending the awaiting notes' query");
    // libpq takes this mode only between sending the query and the first PQgetResult.
    if (rows_ == TRows::Streamed) PQsetSingleRowMode(connection_);
    TSelectTotals totals;
    bool failed = false;
    // Drained to null even after a failure, or the connection would refuse the next query.
    // Streamed, three rows come as three one-row results and an empty PGRES_TUPLES_OK, which adds
    // nothing.
    while (PGresult* result = PQgetResult(connection_)) {
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK)
            for (int row = 0, rows = PQntuples(result); row < rows; ++row) Read(result, row, totals);
        else
            failed = true;
        PQclear(result);
    }
    if (failed) Fail("running the awaiting notes' query");
    return totals;
}

void TBarePostgresSelect::Fail(std::string_view doing) const {
    throw std::runtime_error("bench database " + uri_ + ": " + PQerrorMessage(connection_) + " (" + std::string(doing) +
                             ")");
}

}  // namespace bench
