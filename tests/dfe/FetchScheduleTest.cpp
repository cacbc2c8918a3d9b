#include <gtest/gtest.h>

#include "dfe/TFetchSchedule.h"

using namespace server;
using namespace std::chrono_literals;

namespace {

// The first run comes within a tenth of the interval; the others within a
// tenth either side of it.
TEST(FetchSchedule, TheDelaysStayWithinATenthOfTheInterval) {
    struct TCase {
        double Random;
        bool First;
        std::chrono::milliseconds Delay;
    };
    const TCase cases[] = {
        {0.0, true, 0ms},    {1.0, true, 6min},   {0.5, true, 3min},
        {0.0, false, 54min}, {0.5, false, 60min}, {1.0, false, 66min},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ScheduledDelay(60min, c.Random, c.First), c.Delay) << c.Random << " " << c.First;
}

// A schedule an hour long stops at once when it goes, without a run.
TEST(FetchSchedule, DestroyingTheScheduleWakesItWithoutARun) {
    bool ran = false;
    {
        TFetchSchedule schedule(std::chrono::hours(24), [&] { ran = true; });
    }
    EXPECT_FALSE(ran);
}

}  // namespace
