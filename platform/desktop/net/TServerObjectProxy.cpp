/*
 * Forwards each late-bound call, with its arguments, to the connection given.
 */
#include "TServerObjectProxy.h"

#include "TSocketConnection.h"

Variant TServerObjectProxy::Call(std::string_view method, std::vector<Variant> args) {
    return connection_.Call(method, std::move(args));
}
