/*
 * Sorts a store error by its fault kind into a refusal for the desktop and a log line: busy is a
 * warning, unavailable and damaged are errors. The engine's reason goes to the log alone.
 */
#include "StoreFaultRefusal.h"

#include <string>

#include "contract/ServerMessages.h"
#include "log/Escaped.h"
#include "log/Log.h"

namespace server {

std::optional<EServerError> StoreFaultRefusal(const EStoreError& error, std::string_view method) {
    const std::string shown = Escaped(method);
    switch (error.Fault()) {
        // Nothing is logged on this path, so the reason is still the caller's to report.
        case TStoreFault::Failed: return std::nullopt;
        case TStoreFault::Busy:
            LogWarning(shown + ": the database is busy: " + error.what());
            return Refusal<TServerText::StoreBusy>(shown);
        case TStoreFault::Unavailable:
            LogError(shown + ": the database is unavailable: " + error.what());
            return Refusal<TServerText::StoreUnavailable>(shown);
        case TStoreFault::Damaged:
            LogError(shown + ": the database is damaged: " + error.what());
            return Refusal<TServerText::StoreDamaged>(shown);
    }
    return std::nullopt;
}

}  // namespace server
