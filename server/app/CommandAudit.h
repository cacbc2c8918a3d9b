#pragma once
// The audit line of an admin command's change (log/AuditLog.h): who ran it
// (the system's user, and the person behind it, log/Invoker.h) and what
// changed; kept also in the store the command changed.
#include <string>

namespace server {

class TStore;

void AuditCommand(TStore& store, const std::string& what);

// "sim" or "não", as the commands show a right or a state.
const char* YesNo(bool value);

}  // namespace server
