/*
 * Paints a container from its model: the background colour first, then the edges and caption of a
 * panel or the frame and caption of a group box. The edge helpers return the rectangle left inside
 * what they drew, and a panel passes it from layer to layer. Nothing is cached, so each paint
 * shows the model's current state.
 */
#include "TQtContainerWidget.h"

#include <QApplication>
#include <QPainter>

#include "TQtFonts.h"
#include "ui/TCustomPanel.h"
#include "ui/TGroupBox.h"

namespace {

QColor Light() { return QApplication::palette().color(QPalette::Light); }
QColor Shadow() { return QApplication::palette().color(QPalette::Dark); }

// Works from the outside in. A 100x40 panel with a single border, a raised outer bevel of width 1,
// a border width of 3 and no inner bevel shrinks to 96x36, 94x34 and then 88x28, where the caption
// is centred.
void DrawPanel(QPainter& painter, const TCustomPanel& panel, QRect rect) {
    if (panel.BorderStyle() == bsSingle) rect = DrawSunkenEdge(painter, rect);
    if (panel.BevelOuter() != bvNone)
        rect = DrawBevel(painter, rect, panel.BevelOuter() == bvRaised, panel.BevelWidth());
    rect.adjust(panel.BorderWidth(), panel.BorderWidth(), -panel.BorderWidth(), -panel.BorderWidth());
    if (panel.BevelInner() != bvNone)
        rect = DrawBevel(painter, rect, panel.BevelInner() == bvRaised, panel.BevelWidth());
    if (!panel.Caption().empty()) {
        painter.setPen(ToQColor(panel.Font().Color()));
        painter.drawText(rect, Qt::AlignCenter, QString::fromStdString(panel.Caption()));
    }
}

void DrawGroupBox(QPainter& painter, const TGroupBox& box, QRect rect) {
    const QFontMetrics metrics(painter.font());
    // The frame's top line runs through the middle of the caption: with a text height of 16 it
    // lies at y 8.
    const int top = metrics.height() / 2;
    // drawRect with a one-pixel pen covers one pixel more than the width and height, hence the -1
    // on the right and bottom.
    const QRect frame = rect.adjusted(0, top, -1, -1);
    painter.setPen(Shadow());
    painter.drawRect(frame);
    painter.setPen(Light());
    painter.drawRect(frame.translated(1, 1).adjusted(0, 0, -1, -1));
    if (box.Caption().empty()) return;
    const QString caption = QString::fromStdString(box.Caption());
    const QRect text(8, 0, metrics.horizontalAdvance(caption) + 4, metrics.height());
    // Blanks the frame line behind the caption, with about 2 pixels to spare on either side.
    painter.fillRect(text, ToQColor(box.Color()));
    painter.setPen(ToQColor(box.Font().Color()));
    painter.drawText(text, Qt::AlignCenter, caption);
}

}  // namespace

QRect DrawBevel(QPainter& painter, QRect rect, bool raised, int width) {
    // Stops early once the rectangle is a single pixel wide or high, so a large width cannot turn
    // it inside out. A width of 0 returns it unchanged.
    for (int i = 0; i < width && rect.width() > 1 && rect.height() > 1; ++i) {
        painter.setPen(raised ? Light() : Shadow());
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
        painter.setPen(raised ? Shadow() : Light());
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        painter.drawLine(rect.topRight(), rect.bottomRight());
        rect.adjust(1, 1, -1, -1);
    }
    return rect;
}

QRect DrawSunkenEdge(QPainter& painter, QRect rect) {
    rect = DrawBevel(painter, rect, false, 1);
    const QPalette palette = QApplication::palette();
    // rect already lies one pixel further in here, so these lines form the inner ring of the edge.
    painter.setPen(palette.color(QPalette::Shadow));
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(palette.color(QPalette::Midlight));
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
    return rect.adjusted(1, 1, -1, -1);
}

TQtContainerWidget::TQtContainerWidget(TQtBackend& backend, TWinControl& control, QWidget* parent)
    : QWidget(parent), TQtMirror(backend, control) {
    setFocusPolicy(Qt::NoFocus);
}

void TQtContainerWidget::paintEvent(QPaintEvent*) {
    TControl* control = Control();
    // A widget can still be asked to paint after its control has gone, while it waits for
    // deletion.
    if (!control) return;
    QPainter painter(this);
    painter.setFont(font());
    painter.fillRect(rect(), ToQColor(control->Color()));
    if (auto* panel = dynamic_cast<TCustomPanel*>(control))
        DrawPanel(painter, *panel, rect());
    else if (auto* box = dynamic_cast<TGroupBox*>(control))
        DrawGroupBox(painter, *box, rect());
}
