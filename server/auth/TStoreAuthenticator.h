#pragma once
// Checks operators against the store's salted password hashes.
#include "contract/TAuthenticator.h"
#include "store/TStore.h"

namespace server {

class TStoreAuthenticator : public TAuthenticator {
public:
    explicit TStoreAuthenticator(TStore& store) : store_(store) {}

    std::optional<TOperator> Authenticate(std::string_view login, std::string_view password) override;
    // Reads the caller's rights again: a right withdrawn since the handshake
    // no longer counts.
    bool Authorize(const TOperator& caller, std::string_view password, std::string_view operation) override;

private:
    TStore& store_;
};

}  // namespace server
