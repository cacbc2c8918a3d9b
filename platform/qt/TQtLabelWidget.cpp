/*
 * Paints a label's caption itself and asks for a widget large enough to hold it; both sync methods
 * call SyncBounds because that size depends on the caption and the font.
 */
#include "TQtLabelWidget.h"

#include <QPainter>

#include "TQtFonts.h"
#include "ui/TLabel.h"

TQtLabelWidget::TQtLabelWidget(TQtBackend& backend, TLabel& label, QWidget* parent)
    : QWidget(parent), TQtMirror(backend, label) {
    setFocusPolicy(Qt::NoFocus);
}

void TQtLabelWidget::paintEvent(QPaintEvent*) {
    TControl* label = Control();
    if (!label) return;
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(isEnabled() ? ToQColor(label->Font().Color()) : ToQColor(clGrayText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     QString::fromStdString(label->Caption()));
}

void TQtLabelWidget::SyncText() {
    SyncBounds();
    update();
}

void TQtLabelWidget::SyncAppearance() {
    TQtMirror::SyncAppearance();
    SyncBounds();
}

QSize TQtLabelWidget::WidgetSize() const {
    const TControl* label = Control();
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(QString::fromStdString(label->Caption()));
    // The label's own size is the minimum: at width 40 a text measuring 52 gives 53, while at
    // width 80 the result stays 80.
    return {std::max(label->Width(), textWidth + 1), std::max(label->Height(), metrics.height())};
}
