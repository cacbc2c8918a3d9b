#pragma once
// Panels, group boxes and any other plain container: a widget that paints
// the control's colour, bevels, border and caption, and holds the children.
#include <QWidget>

#include "TQtMirror.h"

class TQtContainerWidget : public QWidget, public TQtMirror {
    Q_OBJECT
public:
    TQtContainerWidget(TQtBackend& backend, TWinControl& control, QWidget* parent);
    QWidget& Widget() override { return *this; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Draws a classic 3-D edge: raised (light top-left, dark bottom-right) or
// lowered, width pixels wide, inside rect; returns the rect within it.
class QPainter;
QRect DrawBevel(QPainter& painter, QRect rect, bool raised, int width);
// A 2-pixel sunken edge, as single borders of edit boxes and scroll boxes.
QRect DrawSunkenEdge(QPainter& painter, QRect rect);
