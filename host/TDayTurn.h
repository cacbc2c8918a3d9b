#pragma once
// Says when the local day has turned: a minute past each midnight, so that a
// server whose clock is a little behind has turned its day too. The panel's
// days left count from the day it was loaded on, so the host loads it again
// then. Armed once for the next turn, and again after each.
#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

namespace host {

class TDayTurn : public QObject {
    Q_OBJECT
public:
    using TClock = std::function<QDateTime()>;

    explicit TDayTurn(QObject* parent = nullptr, TClock now = &QDateTime::currentDateTime);

    // From now (the clock's) to the next turn.
    std::chrono::milliseconds UntilNext() const;

signals:
    void Turned();

private:
    void Arm();

    TClock now_;
    QTimer timer_;
};

}  // namespace host
