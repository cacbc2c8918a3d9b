/*
 * Runs a callback again and again on one thread, with a jittered wait before each run, until the
 * destructor sets the flag, wakes the wait and joins.
 */
#include "TFetchSchedule.h"

#include <random>

#include "log/Log.h"

namespace server {

std::chrono::milliseconds ScheduledDelay(std::chrono::milliseconds interval, double random01, bool first) {
    const double tenth = static_cast<double>(interval.count()) / 10;
    // For an interval of 60000 ms the first wait is 0 to 6000 ms, later ones 54000 to 66000 ms.
    const double delay =
        first ? tenth * random01 : static_cast<double>(interval.count()) - tenth + 2 * tenth * random01;
    return std::chrono::milliseconds(static_cast<std::int64_t>(delay));
}

// thread_ is declared last, so all that Loop uses exists before it starts.
TFetchSchedule::TFetchSchedule(std::chrono::milliseconds interval, std::function<void()> run)
    : interval_(interval), run_(std::move(run)), thread_([this] { Loop(); }) {}

TFetchSchedule::~TFetchSchedule() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void TFetchSchedule::Loop() {
    std::mt19937_64 random(std::random_device{}());
    std::uniform_real_distribution<double> jitter(0.0, 1.0);
    bool first = true;
    std::unique_lock lock(mutex_);
    for (;;) {
        if (wake_.wait_for(lock, ScheduledDelay(interval_, jitter(random), first), [this] { return stopping_; }))
            return;
        first = false;
        // Unlocked during the run, so the destructor can set stopping_ meanwhile; the next wait
        // checks it before sleeping.
        lock.unlock();
        try {
            run_();
        } catch (const std::exception& e) {
            LogError(std::string("dfe the scheduled fetch failed: ") + e.what());
        }
        lock.lock();
    }
}

}  // namespace server
