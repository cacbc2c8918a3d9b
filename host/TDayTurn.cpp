/*
 * Keeps a single-shot timer aimed at the next 00:01 local time, emitting Turned and arming itself
 * again after each shot.
 */
#include "TDayTurn.h"

namespace host {

namespace {
const QTime TurnTime(0, 1);
}

TDayTurn::TDayTurn(QObject* parent, TClock now) : QObject(parent), now_(std::move(now)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
        emit Turned();
        Arm();
    });
    Arm();
}

std::chrono::milliseconds TDayTurn::UntilNext() const {
    const QDateTime now = now_();
    QDateTime next(now.date(), TurnTime);
    // At exactly 00:01 the next turn is tomorrow's, so the wait is not zero.
    if (next <= now) next = QDateTime(now.date().addDays(1), TurnTime);
    return std::chrono::milliseconds(now.msecsTo(next));
}

void TDayTurn::Arm() { timer_.start(UntilNext()); }

}  // namespace host
