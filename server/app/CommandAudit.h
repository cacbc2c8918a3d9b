#pragma once
// The audit line of an admin command's change: who ran it (the system's
// user, and the one behind sudo) and what changed.
#include <string>

namespace server {

void AuditCommand(const std::string& what);

// "sim" or "não", as the commands show a right or a state.
const char* YesNo(bool value);

}  // namespace server
