#include "AuditLog.h"

#include <string>

#include "Log.h"

namespace server {

void LogAudit(std::string_view what) { LogInfo("auditoria: " + std::string(what)); }

}  // namespace server
