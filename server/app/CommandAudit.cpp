/*
 * Writes the audit line of a command, naming the user who runs the process, to the log and,
 * through KeepIn, to the store.
 */
#include "CommandAudit.h"

#include "AuditKeeping.h"
#include "log/AuditLog.h"
#include "log/Invoker.h"
#include "store/TStore.h"

namespace server {

void AuditCommand(TStore& store, const std::string& what) {
    // Static, so the identity is worked out at the first call and reused for the rest of the
    // process.
    static const TInvoker invoker = InvokerOf(OwnIdentity());
    // Named so that it lives until LogAudit, which is not handed the store, has returned; an
    // unnamed temporary would be gone before the entry is logged.
    const TAuditKeeping keeping(KeepIn(store));
    LogAudit({invoker.As, BehindText(invoker), "usuário " + InvokerText(invoker) + ": " + what});
}

const char* YesNo(bool value) { return value ? "sim" : "não"; }

}  // namespace server
