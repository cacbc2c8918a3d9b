#pragma once
// A call the database failed: the desktop gets the fault's code and text
// (busy, unavailable, damaged: what it and its user can do), the log gets
// the engine's own reason. The text names no database, host or table.
#include <optional>
#include <string_view>

#include "contract/EServerError.h"
#include "store/EStoreError.h"

namespace server {

// The refusal of method for error, its reason logged; nullopt for a fault
// of no known kind, which stays the server's internal error.
std::optional<EServerError> StoreFaultRefusal(const EStoreError& error, std::string_view method);

}  // namespace server
