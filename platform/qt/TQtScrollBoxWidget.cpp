/*
 * Keeps a scroll box's inner widget large enough for its children. The extent is measured again
 * when the box is synced or resized, and when a child's mirror reports new bounds through
 * ChildGeometryChanged.
 */
#include "TQtScrollBoxWidget.h"

#include <QResizeEvent>

#include "TQtFonts.h"
#include "ui/TScrollBox.h"

TQtScrollBoxWidget::TQtScrollBoxWidget(TQtBackend& backend, TScrollBox& box, QWidget* parent)
    : QScrollArea(parent), TQtMirror(backend, box), inner_(new QWidget) {
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(false);
    inner_->setAutoFillBackground(true);
    setWidget(inner_);
}

void TQtScrollBoxWidget::SyncAppearance() {
    TQtMirror::SyncAppearance();
    TControl* box = Control();
    if (!box) return;
    const bool single = static_cast<TScrollBox*>(box)->BorderStyle() == bsSingle;
    setFrameShape(single ? QFrame::WinPanel : QFrame::NoFrame);
    setFrameShadow(QFrame::Sunken);
    QPalette colours = inner_->palette();
    // Set on the inner widget because it covers the whole viewport.
    colours.setColor(QPalette::Window, ToQColor(box->Color()));
    inner_->setPalette(colours);
}

void TQtScrollBoxWidget::SyncBounds() {
    TQtMirror::SyncBounds();
    ChildGeometryChanged();
}

void TQtScrollBoxWidget::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    ChildGeometryChanged();
}

void TQtScrollBoxWidget::ChildGeometryChanged() {
    // Starting from the viewport keeps the inner widget from being smaller than the visible area.
    // Example: a 200 x 100 viewport and a 100 x 50 child at (150, 80) give 250 x 130.
    QRect extent(QPoint(0, 0), viewport()->size());
    for (QWidget* child : inner_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisibleTo(inner_)) extent |= child->geometry();
    inner_->resize(extent.size());
}
