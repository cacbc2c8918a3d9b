#pragma once
// The application server's remote data module as the client sees it: its
// methods are called late-bound, by name, with an argument array.
#include <string_view>
#include <vector>

#include "core/Variant.h"

class TSocketConnection;

class TServerObjectProxy {
public:
    explicit TServerObjectProxy(TSocketConnection& connection) : connection_(connection) {}

    // Runs method on the server and returns its result. A closed connection
    // is opened first. What a failed call gives depends on the connection's
    // ThrowException (see TSocketConnection).
    Variant Call(std::string_view method, std::vector<Variant> args);

private:
    TSocketConnection& connection_;
};
