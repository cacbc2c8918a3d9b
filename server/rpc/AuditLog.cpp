/*
 * Marks each audit line with a prefix and logs it through LogRpc.
 */
#include "AuditLog.h"

#include <string>

#include "RpcLog.h"

namespace server {

void LogAudit(std::string_view what) { LogRpc("auditoria: " + std::string(what)); }

}  // namespace server
