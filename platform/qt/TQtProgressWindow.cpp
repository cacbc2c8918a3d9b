/*
 * Shows an animated wait window while a long call runs. Start stores the kind and text, brings the
 * window up if it is hidden and paints at once; a timer then asks for repaints until Stop. Each
 * paint works out the picture from the elapsed time, not from a frame count, so missed frames make
 * it jump ahead and not slow down.
 */
#include "TQtProgressWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <cmath>
#include <numbers>

namespace {
constexpr int FrameMs = 40;
constexpr int SearchingKind = 6;
}  // namespace

TQtProgressWindow::TQtProgressWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("progressWindow");
    // Together with the mouse and focus settings below, this leaves activation, clicks and keys
    // with the form underneath.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(340, 130);
    timer_.setInterval(FrameMs);
    // QWidget::update is overloaded; qOverload<>() selects the one without arguments.
    connect(&timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void TQtProgressWindow::Start(QWidget* over, int kind, const QString& text) {
    kind_ = kind;
    text_ = text;
    // A Start while the window is up changes only the kind and text: position, clock and counters
    // carry on, so the animation does not jump back.
    if (!isVisible()) {
        ++shown_;
        frames_ = 0;
        clock_.start();
        QRect area;
        if (over && over->isVisible()) {
            area = over->frameGeometry();
        } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
            area = screen->availableGeometry();
        }
        // Example: a form at (100, 100) of 800 x 600 has its centre at (499, 399); this window's
        // own centre is (169, 64), so it moves to (330, 335).
        move(area.center() - rect().center());
        show();
        raise();
        timer_.start();
    }
    // Painted now: the blocking call that follows may pump only seldom.
    repaint();
}

void TQtProgressWindow::Stop() {
    timer_.stop();
    hide();
}

void TQtProgressWindow::paintEvent(QPaintEvent*) {
    ++frames_;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette colours = QApplication::palette();
    painter.fillRect(rect(), colours.color(QPalette::Window));
    painter.setPen(colours.color(QPalette::Dark));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so both are cut
    // by 1 to keep it inside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const double phase = clock_.isValid() ? clock_.elapsed() / 1000.0 : 0.0;
    const QRect picture(0, 10, width(), 70);
    if (kind_ == SearchingKind)
        PaintSearching(painter, picture, phase);
    else
        PaintSpinner(painter, picture, phase);

    painter.setPen(colours.color(QPalette::WindowText));
    painter.drawText(QRect(10, 84, width() - 20, height() - 90), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     text_);
}

// A magnifying glass sweeping over a sheet of notes.
void TQtProgressWindow::PaintSearching(QPainter& painter, const QRect& area, double phase) {
    const QRectF sheet(area.center().x() - 26, area.top() + 4, 52, 62);
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(sheet);
    painter.setPen(QPen(QColor(150, 170, 200), 2));
    for (int line = 0; line < 6; ++line) {
        const double y = sheet.top() + 10 + line * 8;
        painter.drawLine(QPointF(sheet.left() + 8, y), QPointF(sheet.right() - (line % 2 ? 16 : 8), y));
    }
    // One turn takes 1.6 seconds. At phase 0.4 the angle is a quarter turn, which puts the lens 14
    // below the sheet's centre.
    const double angle = phase * 2 * std::numbers::pi / 1.6;
    const QPointF lens(sheet.center().x() + 22 * std::cos(angle), sheet.center().y() + 14 * std::sin(angle));
    painter.setPen(QPen(QColor(60, 60, 60), 5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(lens + QPointF(9, 9), lens + QPointF(20, 20));
    painter.setPen(QPen(QColor(40, 40, 40), 3));
    painter.setBrush(QColor(200, 225, 255, 140));
    painter.drawEllipse(lens, 12, 12);
}

// Dots circling: the wait of any other kind.
void TQtProgressWindow::PaintSpinner(QPainter& painter, const QRect& area, double phase) {
    const QPointF centre = area.center();
    const int dots = 10;
    // The leading dot goes round once a second: phase 0.73 gives 7.
    const int lead = static_cast<int>(phase * dots) % dots;
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < dots; ++i) {
        const double angle = 2 * std::numbers::pi * i / dots;
        // Adding dots keeps the remainder from going negative. With lead 7, dot 7 has age 0 and
        // full opacity, while dot 8 has age 9 and alpha 255 - 198 = 57, so the tail fades behind
        // the leader.
        const int age = (lead - i + dots) % dots;
        painter.setBrush(QColor(40, 90, 160, 255 - age * 22));
        painter.drawEllipse(centre + QPointF(24 * std::cos(angle), 24 * std::sin(angle)), 4, 4);
    }
}
