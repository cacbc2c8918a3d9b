#pragma once
// Checks operators' passwords (against salted hashes in the store) for the
// connection handshake and for the framework's re-authentication of an
// operation.
#include <optional>
#include <string_view>

#include "TOperator.h"

namespace server {

class TAuthenticator {
public:
    virtual ~TAuthenticator() = default;

    // The operator when login and password match, nullopt otherwise.
    virtual std::optional<TOperator> Authenticate(std::string_view login, std::string_view password) = 0;

    // True when password is caller's own and caller holds the right that
    // operation needs ("OP_DEVE_AUTENTICADA" needs the right to conclude).
    virtual bool Authorize(const TOperator& caller, std::string_view password, std::string_view operation) = 0;
};

}  // namespace server
