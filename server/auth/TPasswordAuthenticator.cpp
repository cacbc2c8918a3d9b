#include "TPasswordAuthenticator.h"

#include <functional>
#include <map>

#include "PasswordHashing.h"
#include "protocol/AuthorizedOperations.h"

namespace server {

namespace {

// The operations the framework asks to re-authenticate, and the right each needs.
const std::map<std::string_view, std::function<bool(const TOperatorRecord&)>, std::less<>> kOperations = {
    {protocol::kConcludeOperation, [](const TOperatorRecord& op) { return op.MayConclude; }},
    {protocol::kManifestOperation, [](const TOperatorRecord& op) { return op.MayManifest; }},
};

}  // namespace

std::optional<TOperator> TPasswordAuthenticator::Authenticate(std::string_view login, std::string_view password) {
    const auto record = operators_.FindOperator(login);
    if (!record) {
        // As costly as a wrong password, so that timing does not tell which
        // logins exist.
        HashPassword(password, operators_.PasswordIterations());
        return std::nullopt;
    }
    // A disabled operator costs the same hash: timing does not tell it apart.
    if (!VerifyPassword(password, record->Password) || !record->Enabled) return std::nullopt;
    return TOperator{record->Login, record->MayOpenScreen, record->MayConclude};
}

bool TPasswordAuthenticator::Authorize(const TOperator& caller, std::string_view password, std::string_view operation) {
    const auto right = kOperations.find(operation);
    if (right == kOperations.end()) return false;
    const auto record = operators_.FindOperator(caller.Login);
    return record && VerifyPassword(password, record->Password) && record->Enabled && right->second(*record);
}

}  // namespace server
