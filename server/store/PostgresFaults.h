#pragma once
// What a PostgreSQL error means for the caller, by its SQLSTATE (the
// database's stable code, never its words, which follow lc_messages).
#include <string_view>

#include "EStoreError.h"

namespace server {

// The fault of an error with sqlState (five characters; empty when libpq
// gave none, as when the connection itself failed). connectionLost: libpq
// reports the connection gone, which makes any error Unavailable.
TStoreFault PostgresFault(std::string_view sqlState, bool connectionLost);

// Whether the same transaction, run again, may succeed: a serialization
// failure or a deadlock.
bool IsPostgresConflict(std::string_view sqlState);

}  // namespace server
