#pragma once
// The audit trail: one line for every change of the store, by an admin
// command or by a client (a conclusion, a manifestation), and for every
// login blocked, saying who did what (and what stood before, where useful).
// Never a password.
//
// Each line goes three ways, none of which a flood of other lines can crowd
// out:
// - the server's log (Log.h) through LogAlways, starting with "auditoria:",
//   whatever the threshold, never summarised nor dropped;
// - the system log, while SetAuditToSystemLog(true) holds (the program sets
//   it, unless told not to; a test in process never does), through
//   syslog(3), facility LOG_AUTHPRIV, identifier
//   "pendencias-auditoria": the journal and rsyslog both take it (Debian's
//   rsyslog writes authpriv to /var/log/auth.log, which only root and adm
//   read), and it stays when a command's standard error is thrown away.
//   syslog(3) rather than the journal's own API: no new library, and the
//   systems without journald keep the trail too;
// - the store, when a keeper is set (TAuditKeeping): serve keeps its lines in
//   the store it serves, each admin command in the store it changed.
#include <functional>
#include <string>
#include <string_view>

#include "Log.h"

namespace server {

struct TAuditEntry {
    std::string Actor;   // an operator's login, a command's system user; empty: the server itself
    std::string Behind;  // the person behind a command's user (Invoker.h); empty when none
    std::string What;    // the line, after "auditoria: "
};

// Whether audit lines go to the system log too; they do not until set.
void SetAuditToSystemLog(bool send);

// level: Notice, or Warning for a security event (a login blocked).
void LogAudit(const TAuditEntry& entry, ELogLevel level = ELogLevel::Notice);

// Where the lines are kept while it lives: keep is called with each entry
// after it was logged, from the thread that logs it; a failure to keep it is
// logged as an error, and the line stays in the logs. One at a time.
class TAuditKeeping {
public:
    using TKeep = std::function<void(const TAuditEntry&)>;
    explicit TAuditKeeping(TKeep keep);
    ~TAuditKeeping();
    TAuditKeeping(const TAuditKeeping&) = delete;
    TAuditKeeping& operator=(const TAuditKeeping&) = delete;
};

}  // namespace server
