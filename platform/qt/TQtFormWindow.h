#pragma once
// The top-level window of a platform form: its caption, client size,
// border style, colour and placement. The form's Width and Height are the
// client area; the window system adds the frame.
#include <QWidget>

#include "TQtMirror.h"

class TForm;

class TQtFormWindow : public QWidget, public TQtMirror {
    Q_OBJECT
public:
    TQtFormWindow(TQtBackend& backend, TForm& form);
    QWidget& Widget() override { return *this; }
    QPoint ChildOrigin() const override { return {}; }

    // Puts the window where the form's Position says, before it is shown.
    void Place();
    void MousePress(const QPoint&, bool) override {}

protected:
    void SyncText() override;
    void SyncBounds() override;
    void SyncVisibility() override {}  // the backend shows and hides forms
    void SyncAppearance() override;
    void SyncFocus() override;

    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    TForm* FormModel() const;

    // The control that had the focus last, told when it loses it.
    const TControl* lastFocused_ = nullptr;
};
