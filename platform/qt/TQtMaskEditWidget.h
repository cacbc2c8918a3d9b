#pragma once
// A masked edit box. Qt only draws it: every keystroke and click goes to the
// platform's TMaskEdit (its editing operations decide what the text becomes,
// so the mask and the change rules are the platform's), and the widget then
// shows the model's text, caret and selection.
#include <QLineEdit>

#include "TQtMirror.h"

class TMaskEdit;

class TQtMaskEditWidget : public QLineEdit, public TQtMirror {
    Q_OBJECT
public:
    TQtMaskEditWidget(TQtBackend& backend, TMaskEdit& edit, QWidget* parent);
    QWidget& Widget() override { return *this; }

    void MousePress(const QPoint& position, bool doubleClick) override;
    void MouseMove(const QPoint& position) override;

protected:
    void SyncText() override;
    void SyncAppearance() override;
    void SyncFocus() override;

    // Qt's own editing never runs: input arrives through the input router.
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TMaskEdit* Edit() const;
    int dragAnchor_ = -1;
};
