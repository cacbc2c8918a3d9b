#include "PendingListNotice.h"

namespace {
TPendingListObserver& Observer() {
    static TPendingListObserver observer;
    return observer;
}
}  // namespace

void SetPendingListObserver(TPendingListObserver observer) { Observer() = std::move(observer); }

void NotifyPendingList(const TPendingListSummary& summary) {
    if (Observer()) Observer()(summary);
}
