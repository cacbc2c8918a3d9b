/*
 * Accepts one fixed login and password, and asks for the same password again when one of two known
 * operations is to be authorized. The harness gives the same constants to the client session, so
 * the two sides match.
 */
#pragma once
// Knows one operator with every right; the test decides whether the
// re-authentication of an operation succeeds.
#include <atomic>
#include <string>

#include "contract/TAuthenticator.h"
#include "protocol/AuthorizedOperations.h"

class TFakeAuthenticator : public server::TAuthenticator {
public:
    static constexpr const char* kLogin = "operador";
    static constexpr const char* kPassword = "segredo";

    std::optional<server::TOperator> Authenticate(std::string_view login, std::string_view password) override {
        if (login != kLogin || password != kPassword) return std::nullopt;
        return server::TOperator{kLogin, true, true};
    }

    bool Authorize(const server::TOperator&, std::string_view password, std::string_view operation) override {
        // Counted before the check, so refused attempts are included. Atomic because the server
        // calls this on its own thread while the test reads it.
        ++authorizations;
        return password == kPassword &&
               (operation == protocol::kConcludeOperation || operation == protocol::kManifestOperation);
    }

    std::atomic<int> authorizations{0};
};
