/*
 * Holds one observer for the whole process and hands it each list summary. Every setting gets a
 * new number, and only the latest number can stop the notices.
 */
#include "PendingListNotice.h"

namespace {
struct TCurrentObserver {
    TPendingListObserver Observer;
    TPendingListRegistration Registration = 0;
};
TCurrentObserver& Current() {
    static TCurrentObserver current;
    return current;
}
}  // namespace

TPendingListRegistration SetPendingListObserver(TPendingListObserver observer) {
    TCurrentObserver& current = Current();
    current.Observer = std::move(observer);
    // Numbers start at 1, so a registration still 0 matches no observer once one was set.
    return ++current.Registration;
}

void StopPendingListObserver(TPendingListRegistration registration) {
    if (Current().Registration == registration) Current().Observer = nullptr;
}

bool HasPendingListObserver() { return static_cast<bool>(Current().Observer); }

void NotifyPendingList(const TPendingListSummary& summary) {
    if (HasPendingListObserver()) Current().Observer(summary);
}
