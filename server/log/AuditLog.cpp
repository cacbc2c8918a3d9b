/*
 * Sends each audit entry to the server log, then to the system log if switched on, then to the
 * keeper if one is set. The keeper comes last and its exceptions are caught, so a failing store
 * cannot cost the logged line.
 */
#include "AuditLog.h"

#include <syslog.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>

#include "LogMessages.h"

namespace server {

namespace {

constexpr const char* kSyslogIdentifier = "pendencias-auditoria";

std::mutex keeping;
TAuditKeeping::TKeep keeper;
std::atomic<bool> toSystemLog{false};

void ToSystemLog(ELogLevel level, const std::string& line) {
    if (!toSystemLog.load(std::memory_order_acquire)) return;
    // The line goes in as an argument, so a percent sign in it is not read as a format.
    syslog((level == ELogLevel::Warning ? LOG_WARNING : LOG_NOTICE) | LOG_AUTHPRIV, "%s", line.c_str());
}

void Keep(const TAuditEntry& entry) {
    // Held while keeper runs, so a keeper must not call LogAudit itself: the mutex is not
    // recursive.
    const std::lock_guard lock(keeping);
    if (!keeper) return;
    try {
        keeper(entry);
    } catch (const std::exception& e) {
        LogAlways(ELogLevel::Error, Message<TLogText::AuditNotStored>(entry.What, e.what()));
    }
}

}  // namespace

void SetAuditToSystemLog(bool send) {
    static std::once_flag opened;
    if (send) std::call_once(opened, [] { openlog(kSyslogIdentifier, LOG_PID | LOG_NDELAY, LOG_AUTHPRIV); });
    toSystemLog.store(send, std::memory_order_release);
}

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
    // Waits for a keep under way, so what the keeper refers to may be destroyed afterwards.
    const std::lock_guard lock(keeping);
    keeper = nullptr;
}

}  // namespace server
