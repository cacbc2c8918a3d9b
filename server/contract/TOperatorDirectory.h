#pragma once
// What the authenticator needs of the place that keeps the operators: their
// records by login, and the strength of new password hashes. The store is
// one; the authenticator knows only this, so neither includes the other.
#include <optional>
#include <string_view>

#include "TOperatorRecord.h"

namespace server {

class TOperatorDirectory {
public:
    virtual ~TOperatorDirectory() = default;

    // The operator's record as it stands now, so that a right withdrawn or
    // a password changed counts at the next call; nullopt when no operator
    // has that login.
    virtual std::optional<TOperatorRecord> FindOperator(std::string_view login) = 0;
    // The iteration count of passwords set from now on.
    virtual int PasswordIterations() = 0;
    // Puts replacement in place of the operator's hash while it is still
    // kept, so that a password changed meanwhile stays as it was set; for a
    // hash made anew at a login with an older count. Fails with the store's
    // errors.
    virtual void ReplacePasswordHash(std::string_view login, const TPasswordHash& kept,
                                     const TPasswordHash& replacement) = 0;
};

}  // namespace server
