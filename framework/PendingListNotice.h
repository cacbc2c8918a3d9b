#pragma once
// What a screen's list of pending notes holds each time it is loaded or
// emptied, told to the one observer the host registers, so that the host
// shows the counts where the operator looks without knowing the screen.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// A note counts as near its limit when its limit is this many days away or
// fewer, or has passed.
inline constexpr int kNearLimitDays = 10;

struct TPendingListSummary {
    std::string Company, Ie;  // the filter the list was loaded for
    std::int64_t Notes = 0;
    double Value = 0;  // notes without value count as nothing
    // Notes without a conclusive manifestation near their limit; none while
    // the company's limit is unknown (TManifestationLimits).
    std::optional<std::int64_t> NearLimit;
};

using TPendingListObserver = std::function<void(const TPendingListSummary&)>;
// Names one setting of the observer, for StopPendingListObserver.
using TPendingListRegistration = std::uint64_t;

// Replaces the observer; an empty one stops the notices.
TPendingListRegistration SetPendingListObserver(TPendingListObserver observer);
// Stops the notices when registration's observer is still the one: an
// observer that goes leaves one set after it listening.
void StopPendingListObserver(TPendingListRegistration registration);
// Whether there is an observer to tell.
bool HasPendingListObserver();
// Tells the observer, when there is one.
void NotifyPendingList(const TPendingListSummary& summary);
