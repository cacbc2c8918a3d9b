#pragma once
// The reference for getPendencias on PostgreSQL: the store's own SELECT of a
// pair's notes awaiting conclusion (store/AwaitingNotesQuery.h) through
// libpq alone, prepared once, its rows in binary in one reply as the store
// asks for them, and every column of every row read in its type; no packet
// made.
#include <libpq-fe.h>

#include <string>
#include <string_view>

#include "BareSelect.h"

namespace bench {

class TBarePostgresSelect {
public:
    // Throws std::runtime_error naming the database and what failed.
    explicit TBarePostgresSelect(const std::string& uri);
    ~TBarePostgresSelect();
    TBarePostgresSelect(const TBarePostgresSelect&) = delete;
    TBarePostgresSelect& operator=(const TBarePostgresSelect&) = delete;

    TSelectTotals Run(const std::string& company, const std::string& ie);

private:
    [[noreturn]] void Fail(std::string_view doing) const;

    std::string uri_;
    PGconn* connection_ = nullptr;
};

}  // namespace bench
