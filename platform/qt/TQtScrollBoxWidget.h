#pragma once
// A scroll box: its children sit on an inner widget that grows to hold them
// all, and the scroll bars appear when they reach past the visible area.
#include <QScrollArea>

#include "TQtMirror.h"

class TScrollBox;

class TQtScrollBoxWidget : public QScrollArea, public TQtMirror {
    Q_OBJECT
public:
    TQtScrollBoxWidget(TQtBackend& backend, TScrollBox& box, QWidget* parent);
    QWidget& Widget() override { return *this; }
    QWidget& ChildHost() override { return *inner_; }
    // The frame is the scroll area's own; children start at the inner
    // widget's corner.
    QPoint ChildOrigin() const override { return {}; }
    void ChildGeometryChanged() override;

protected:
    void SyncAppearance() override;
    void SyncBounds() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* inner_;
};
