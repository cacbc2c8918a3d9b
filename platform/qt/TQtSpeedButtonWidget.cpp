/*
 * Draws a speed button and turns a press and release on it into a click. The mouse and hover
 * handlers only set two flags and ask for a repaint; paintEvent works out bevel, image and layout
 * from those flags and the control. The click goes to the form on release.
 */
#include "TQtSpeedButtonWidget.h"

#include <QPainter>

#include "TQtContainerWidget.h"
#include "TQtFonts.h"
#include "TQtGlyph.h"
#include "ui/TForm.h"
#include "ui/TSpeedButton.h"

TQtSpeedButtonWidget::TQtSpeedButtonWidget(TQtBackend& backend, TSpeedButton& button, QWidget* parent)
    : QWidget(parent), TQtMirror(backend, button) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

// Replaces the base mirror's behaviour, which would dispatch the click on the press already.
void TQtSpeedButtonWidget::MousePress(const QPoint&, bool) {
    pressed_ = true;
    update();
}

void TQtSpeedButtonWidget::MouseRelease(const QPoint& position) {
    // A release outside the button, or one without a press before it, is no click.
    const bool click = pressed_ && rect().contains(position);
    pressed_ = false;
    update();
    TForm* form = Form();
    // Dispatched last, with the pressed state already reset. A form is found only while the
    // control exists, so Control() is not null here.
    if (click && form) form->DispatchClick(*Control());
}

void TQtSpeedButtonWidget::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void TQtSpeedButtonWidget::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void TQtSpeedButtonWidget::paintEvent(QPaintEvent*) {
    auto* button = dynamic_cast<TSpeedButton*>(Control());
    if (!button) return;
    QPainter painter(this);
    painter.setFont(font());
    painter.fillRect(rect(), ToQColor(button->Color()));
    const bool enabled = isEnabled();
    // The button looks pushed in only while the mouse is both down and over it.
    const bool down = pressed_ && hovered_;
    // A flat button gets its bevel only when enabled and hovered or pressed; a button that is not
    // flat has it in every state.
    if (!button->Flat() || (enabled && (hovered_ || pressed_))) DrawBevel(painter, rect(), !down, 1);

    // A disabled button shows its second image when it has one.
    const int image = !enabled && button->NumGlyphs() > 1 ? 1 : 0;
    const QPixmap glyph = GlyphImage(button->Glyph(), button->NumGlyphs(), image);
    const QString caption = QString::fromStdString(button->Caption());
    const QFontMetrics metrics(font());
    const QPoint shift = down ? QPoint(1, 1) : QPoint();
    painter.setPen(enabled ? ToQColor(button->Font().Color()) : ToQColor(clGrayText));
    const int captionWidth = metrics.horizontalAdvance(caption);
    // The gap is there only when there are both a glyph and a caption.
    const int gap = !glyph.isNull() && !caption.isEmpty() ? 4 : 0;
    // Glyph left of the caption; above it on a button too narrow for both
    // side by side (a square tool button).
    const bool stacked = gap > 0 && glyph.width() + gap + captionWidth > width() - 4 &&
                         glyph.height() + gap + metrics.height() <= height() - 4;
    // Example: on a 44 x 48 button, a glyph of 16 x 16 and a caption of 40 x 14 need 60 across,
    // more than 40, but 34 down, within 44. They are stacked from top (48 - 34) / 2 = 7.
    if (stacked) {
        const int top = (height() - glyph.height() - gap - metrics.height()) / 2;
        painter.drawPixmap((width() - glyph.width()) / 2 + shift.x(), top + shift.y(), glyph);
        painter.drawText(QRect(shift.x(), top + glyph.height() + gap + shift.y(), width(), metrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop, caption);
        return;
    }
    // Centres glyph, gap and caption as one block: 16 + 4 + 40 on a width of 100 starts at 20,
    // with the caption at 40.
    int x = (width() - (glyph.width() + gap + captionWidth)) / 2 + shift.x();
    if (!glyph.isNull()) {
        painter.drawPixmap(x, (height() - glyph.height()) / 2 + shift.y(), glyph);
        x += glyph.width() + gap;
    }
    if (!caption.isEmpty())
        painter.drawText(QRect(x, shift.y(), width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, caption);
}
