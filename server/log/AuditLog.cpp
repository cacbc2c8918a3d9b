/*
 * Puts audit entries in the log at notice level, which no threshold drops.
 */
#include "AuditLog.h"

#include <string>

#include "Log.h"

namespace server {

void LogAudit(std::string_view what) { LogNotice("auditoria: " + std::string(what)); }

}  // namespace server
