#include "BarePostgresSelect.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

#include "store/AwaitingNotesQuery.h"
#include "store/TPostgresConnection.h"

namespace bench {

TBarePostgresSelect::TBarePostgresSelect(const std::string& uri) : uri_(uri), connection_(PQconnectdb(uri.c_str())) {
    if (PQstatus(connection_) != CONNECTION_OK) Fail("connecting");
    PGresult* prepared = PQprepare(connection_, "awaiting",
                                   server::PostgresPlaceholders(server::kAwaitingNotesQuery).c_str(), 0, nullptr);
    const bool ok = PQresultStatus(prepared) == PGRES_COMMAND_OK;
    PQclear(prepared);
    if (!ok) Fail("preparing the awaiting notes' query");
}

TBarePostgresSelect::~TBarePostgresSelect() { PQfinish(connection_); }

TSelectTotals TBarePostgresSelect::Run(const std::string& company, const std::string& ie) {
    const char* values[] = {company.c_str(), ie.c_str()};
    PGresult* result = PQexecPrepared(connection_, "awaiting", 2, values, nullptr, nullptr, 1);
    if (PQresultStatus(result) != PGRES_TUPLES_OK) {
        PQclear(result);
        Fail("running the awaiting notes' query");
    }
    TSelectTotals totals;
    const int rows = PQntuples(result), columns = PQnfields(result);
    for (int row = 0; row < rows; ++row) {
        ++totals.Rows;
        // Every column read in place, as the store reads it.
        for (int column = 0; column < columns; ++column) {
            if (PQgetisnull(result, row, column)) continue;
            benchmark::DoNotOptimize(PQgetvalue(result, row, column));
            totals.Bytes += static_cast<std::size_t>(PQgetlength(result, row, column));
        }
    }
    PQclear(result);
    return totals;
}

void TBarePostgresSelect::Fail(std::string_view doing) const {
    throw std::runtime_error("bench database " + uri_ + ": " + PQerrorMessage(connection_) + " (" + std::string(doing) +
                             ")");
}

}  // namespace bench
