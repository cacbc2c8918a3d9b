#pragma once
// The fetch that serve runs by itself: on a thread of its own, a first run
// a short while after start, then one every interval. Each wait is moved by
// a random jitter of up to a tenth of the interval, so that servers started
// together (several sharing a store, or every installation on the hour) do
// not ask the authority at the same moment; the ledger's lease keeps two of
// them off one CNPJ anyway. A run's failure is logged and the schedule goes
// on. Destroying the schedule wakes the thread and waits for a run under way
// to end.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace server {

// The wait before the next run: interval moved by up to a tenth of it, at
// random01 (0 to 1) of the way from the earliest to the latest; the first
// run waits random01 of a tenth of the interval alone.
std::chrono::milliseconds ScheduledDelay(std::chrono::milliseconds interval, double random01, bool first);

class TFetchSchedule {
public:
    TFetchSchedule(std::chrono::milliseconds interval, std::function<void()> run);
    ~TFetchSchedule();
    TFetchSchedule(const TFetchSchedule&) = delete;
    TFetchSchedule& operator=(const TFetchSchedule&) = delete;

private:
    void Loop();

    std::chrono::milliseconds interval_;
    std::function<void()> run_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace server
