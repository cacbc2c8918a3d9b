#include "AuditLog.h"

#include <syslog.h>

#include <mutex>
#include <stdexcept>
#include <string>

#include "LogMessages.h"

namespace server {

namespace {

constexpr const char* kSyslogIdentifier = "pendencias-auditoria";

std::mutex keeping;
TAuditKeeping::TKeep keeper;

void ToSystemLog(ELogLevel level, const std::string& line) {
    static std::once_flag opened;
    std::call_once(opened, [] { openlog(kSyslogIdentifier, LOG_PID | LOG_NDELAY, LOG_AUTHPRIV); });
    syslog((level == ELogLevel::Warning ? LOG_WARNING : LOG_NOTICE) | LOG_AUTHPRIV, "%s", line.c_str());
}

void Keep(const TAuditEntry& entry) {
    const std::lock_guard lock(keeping);
    if (!keeper) return;
    try {
        keeper(entry);
    } catch (const std::exception& e) {
        LogAlways(ELogLevel::Error, Message<TLogText::AuditNotStored>(entry.What, e.what()));
    }
}

}  // namespace

void LogAudit(const TAuditEntry& entry, ELogLevel level) {
    const std::string line = "auditoria: " + entry.What;
    LogAlways(level, line);
    ToSystemLog(level, line);
    Keep(entry);
}

TAuditKeeping::TAuditKeeping(TKeep keep) {
    const std::lock_guard lock(keeping);
    keeper = std::move(keep);
}

TAuditKeeping::~TAuditKeeping() {
    const std::lock_guard lock(keeping);
    keeper = nullptr;
}

}  // namespace server
