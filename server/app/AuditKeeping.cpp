/*
 * Makes the function that writes audit entries to a store, each stamped with the current time in
 * milliseconds; it holds the store by reference, so the store must outlive it.
 */
#include "AuditKeeping.h"

#include <chrono>

#include "store/TStore.h"

namespace server {

TAuditKeeping::TKeep KeepIn(TStore& store) {
    return [&store](const TAuditEntry& entry) {
        const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
        store.RecordAudit({TDateTime::FromUnixMilliseconds(now.time_since_epoch().count()), entry.Actor, entry.Behind,
                           entry.What});
    };
}

}  // namespace server
