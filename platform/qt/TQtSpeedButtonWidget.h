#pragma once
// A speed button (the search buttons, the flat confirm button): its glyph
// and caption, flat until the mouse is over it. It never takes the focus; a
// click released over it is handed to the form as the user's click.
#include <QWidget>

#include "TQtMirror.h"

class TSpeedButton;

class TQtSpeedButtonWidget : public QWidget, public TQtMirror {
    Q_OBJECT
public:
    TQtSpeedButtonWidget(TQtBackend& backend, TSpeedButton& button, QWidget* parent);
    QWidget& Widget() override { return *this; }

    // The button shows itself pressed while the mouse is down; a release
    // over it is the user's click, handed to the form.
    void MousePress(const QPoint& position, bool doubleClick) override;
    void MouseRelease(const QPoint& position) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hovered_ = false;
    bool pressed_ = false;
};
