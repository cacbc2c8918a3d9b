// The host's day turn: a minute past midnight, the same day's when that has
// not come yet, and armed again for the next day once it has come.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "QtTestSupport.h"
#include "host/TDayTurn.h"

using namespace std::chrono_literals;

namespace {

QDateTime On(int day, int hour, int minute, int second, int ms = 0) {
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute, second, ms));
}

}  // namespace

TEST(DayTurn, ComesAMinutePastTheNextMidnight) {
    EnsureQtApplication();
    QDateTime now;
    host::TDayTurn turn(nullptr, [&] { return now; });
    const struct {
        QDateTime now;
        std::chrono::milliseconds until;
    } cases[] = {
        {On(30, 23, 59, 30), 90s},  // the turn of the next day
        {On(31, 0, 0, 30), 30s},    // past midnight, before the turn: still today's
        {On(31, 0, 1, 0), 24h},     // the turn itself: the next day's
        {On(31, 14, 0, 0), 10h + 1min},
    };
    for (const auto& c : cases) {
        now = c.now;
        EXPECT_EQ(turn.UntilNext(), c.until) << c.now.toString(Qt::ISODate).toStdString();
    }
}

TEST(DayTurn, SaysSoAndWaitsForTheNextDay) {
    EnsureQtApplication();
    QDateTime now = On(31, 0, 0, 59, 950);
    host::TDayTurn turn(nullptr, [&] { return now; });
    QSignalSpy turned(&turn, &host::TDayTurn::Turned);
    now = On(31, 0, 1, 0, 10);  // by the time the timer fires
    ASSERT_TRUE(turned.wait(5000));
    SettleQt(200);
    EXPECT_EQ(turned.count(), 1);
}
