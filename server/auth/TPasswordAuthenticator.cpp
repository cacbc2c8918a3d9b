#include "TPasswordAuthenticator.h"

#include <functional>
#include <map>

#include "PasswordHashing.h"
#include "log/Escaped.h"
#include "log/Log.h"
#include "protocol/AuthorizedOperations.h"

namespace server {

namespace {

// The operations the framework asks to re-authenticate, and the right each needs.
const std::map<std::string_view, std::function<bool(const TOperatorRecord&)>, std::less<>> kOperations = {
    {protocol::kConcludeOperation, [](const TOperatorRecord& op) { return op.MayConclude; }},
    {protocol::kManifestOperation, [](const TOperatorRecord& op) { return op.MayManifest; }},
};

}  // namespace

// Every login costs at least a hash of the current count, whether it exists,
// is disabled, has a wrong password or a hash of an older count, so that
// timing tells none of them apart. An accepted login with an older count
// gets a hash of the current one, made then (its cost is the padding the
// others pay): raising the count strengthens every password in use.
std::optional<TOperator> TPasswordAuthenticator::Authenticate(std::string_view login, std::string_view password) {
    const int current = operators_.PasswordIterations();
    const auto record = operators_.FindOperator(login);
    if (!record) {
        HashPassword(password, current);
        return std::nullopt;
    }
    const bool accepted = VerifyPassword(password, record->Password) && record->Enabled;
    if (record->Password.Iterations < current) {
        if (accepted)
            Rehash(*record, password, current);
        else
            HashPassword(password, current - record->Password.Iterations);
    }
    if (!accepted) return std::nullopt;
    return TOperator{record->Login, record->MayOpenScreen, record->MayConclude};
}

// A store that cannot take the new hash now (busy, say) keeps the old one,
// which still verifies: the next login tries again.
void TPasswordAuthenticator::Rehash(const TOperatorRecord& record, std::string_view password, int iterations) {
    const TPasswordHash replacement = HashPassword(password, iterations);
    try {
        operators_.ReplacePasswordHash(record.Login, record.Password, replacement);
    } catch (const std::exception& e) {
        LogWarning("auth: the password hash of " + Escaped(record.Login) + " stays at " +
                   std::to_string(record.Password.Iterations) + " iterations for now: " + e.what());
    }
}

bool TPasswordAuthenticator::Authorize(const TOperator& caller, std::string_view password, std::string_view operation) {
    const auto right = kOperations.find(operation);
    if (right == kOperations.end()) return false;
    const auto record = operators_.FindOperator(caller.Login);
    return record && VerifyPassword(password, record->Password) && record->Enabled && right->second(*record);
}

}  // namespace server
