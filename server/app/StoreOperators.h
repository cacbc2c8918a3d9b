#pragma once
// The operators the store keeps, as the front end's password checks read
// them, with the store's faults told as the server object's calls tell them
// (busy, unavailable, damaged: rdm/StoreFaultRefusal.h): a login while the
// database is away says so, and the desktop moves on to another server,
// instead of answering an internal error.
#include "contract/TOperatorDirectory.h"
#include "store/TStore.h"

namespace server {

class TStoreOperators final : public TOperatorDirectory {
public:
    explicit TStoreOperators(TStore& store) : store_(store) {}

    std::optional<TOperatorRecord> FindOperator(std::string_view login) override;
    int PasswordIterations() override;
    void ReplacePasswordHash(std::string_view login, const TPasswordHash& kept,
                             const TPasswordHash& replacement) override;

private:
    TStore& store_;
};

}  // namespace server
