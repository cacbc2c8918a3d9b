#pragma once
// The reference for getPendencias on PostgreSQL: the store's own SELECT of a
// pair's notes awaiting conclusion (store/AwaitingNotesQuery.h) through
// libpq alone, prepared once, its rows in binary, and every column of every
// row read; no packet made. Streamed: the rows read one by one as they come
// (single-row mode), as the store reads them; or Whole: all of them in one
// result first.
#include <libpq-fe.h>

#include <string>
#include <string_view>

#include "BareSelect.h"

namespace bench {

class TBarePostgresSelect {
public:
    enum class TRows { Streamed, Whole };

    // Throws std::runtime_error naming the database and what failed.
    TBarePostgresSelect(const std::string& uri, TRows rows);
    ~TBarePostgresSelect();
    TBarePostgresSelect(const TBarePostgresSelect&) = delete;
    TBarePostgresSelect& operator=(const TBarePostgresSelect&) = delete;

    TSelectTotals Run(const std::string& company, const std::string& ie);

private:
    [[noreturn]] void Fail(std::string_view doing) const;

    // Adds the row of result to totals.
    static void Read(const PGresult* result, int row, TSelectTotals& totals);

    std::string uri_;
    TRows rows_;
    PGconn* connection_ = nullptr;
};

}  // namespace bench
