#pragma once
// Checks operators against the salted password hashes of an operator
// directory (in the server, the store).
#include "contract/TAuthenticator.h"
#include "contract/TOperatorDirectory.h"

namespace server {

class TPasswordAuthenticator : public TAuthenticator {
public:
    explicit TPasswordAuthenticator(TOperatorDirectory& operators) : operators_(operators) {}

    std::optional<TOperator> Authenticate(std::string_view login, std::string_view password) override;
    // Reads the caller's rights again: a right withdrawn since the handshake
    // no longer counts.
    bool Authorize(const TOperator& caller, std::string_view password, std::string_view operation) override;

private:
    void Rehash(const TOperatorRecord& record, std::string_view password, int iterations);

    TOperatorDirectory& operators_;
};

}  // namespace server
