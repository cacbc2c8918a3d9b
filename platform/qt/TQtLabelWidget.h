#pragma once
// A label: its caption in its font and colour on the parent's background.
#include <QWidget>

#include "TQtMirror.h"

class TLabel;

class TQtLabelWidget : public QWidget, public TQtMirror {
    Q_OBJECT
public:
    TQtLabelWidget(TQtBackend& backend, TLabel& label, QWidget* parent);
    QWidget& Widget() override { return *this; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void SyncText() override;
    void SyncAppearance() override;
    // A substitute font may run wider than the one the layout was drawn
    // for: the widget widens so the caption is never cut.
    QSize WidgetSize() const override;
};
