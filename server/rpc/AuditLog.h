#pragma once
// The audit trail: one line in the server's log for every change of the
// store, by an admin command or by a client's conclusion, saying who did
// what (and what stood before, where useful). Never a password. Kept apart
// from the log's mechanics so that it follows the log wherever that goes.
#include <string_view>

namespace server {

void LogAudit(std::string_view what);

}  // namespace server
