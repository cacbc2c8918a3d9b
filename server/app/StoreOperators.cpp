/*
 * Passes each directory call on to the store inside Told, so that a store fault comes out as the
 * refusal given to a login.
 */
#include "StoreOperators.h"

#include "rdm/StoreFaultRefusal.h"
#include "wire/RpcProtocol.h"

namespace server {
namespace {

// What work returns, or its store fault as the refusal the client is given.
template <typename TWork>
auto Told(TWork work) {
    try {
        return work();
    } catch (const EStoreError& e) {
        // All three calls are reported as the login method's. A fault with no matching refusal
        // goes on as it was, its own type kept by the bare throw.
        if (auto refusal = StoreFaultRefusal(e, RpcProtocol::LoginMethod)) throw *refusal;
        throw;
    }
}

}  // namespace

std::optional<TOperatorRecord> TStoreOperators::FindOperator(std::string_view login) {
    return Told([&] { return store_.FindOperator(login); });
}

int TStoreOperators::PasswordIterations() {
    return Told([&] { return store_.PasswordIterations(); });
}

void TStoreOperators::ReplacePasswordHash(std::string_view login, const TPasswordHash& kept,
                                          const TPasswordHash& replacement) {
    Told([&] { store_.ReplacePasswordHash(login, kept, replacement); });
}

}  // namespace server
