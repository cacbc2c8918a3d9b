#include "component/WaitPump.h"

namespace {
TWaitPump& CurrentPump() {
    static TWaitPump pump;
    return pump;
}
}  // namespace

void SetWaitPump(TWaitPump pump) { CurrentPump() = std::move(pump); }

void PumpWhileWaiting() {
    if (CurrentPump()) CurrentPump()();
}
