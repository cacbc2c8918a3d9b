/*
 * Carries a form's caption, size, style, colour and focus to a top-level Qt window, and takes
 * closing and resizing back to the form. Both directions meet in the size: SyncBounds resizes the
 * window, and resizeEvent writes to the form only when the two differ, which ends the round trip.
 * User actions go through the backend's RunUserAction, so errors do not reach Qt's event loop.
 */
#include "TQtFormWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include "TQtBackend.h"
#include "TQtFonts.h"
#include "ui/TForm.h"

namespace {

Qt::WindowFlags FlagsFor(TBorderStyle style) {
    switch (style) {
        case bsNone: return Qt::Window | Qt::FramelessWindowHint;
        case bsDialog: return Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        case bsToolWindow:
        case bsSizeToolWin: return Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        case bsSingle:
            // CustomizeWindowHint turns off the default title bar controls, so only those named
            // here are asked for and no maximise button is.
            return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint;
        case bsSizeable: break;
    }
    return Qt::Window;
}

// Decides both whether SyncBounds leaves the size free and whether resizeEvent reports it to the
// form.
bool Sizeable(TBorderStyle style) { return style == bsSizeable || style == bsSizeToolWin; }

}  // namespace

TQtFormWindow::TQtFormWindow(TQtBackend& backend, TForm& form) : QWidget(nullptr), TQtMirror(backend, form) {
    // A closed window must survive, since the backend keeps it and shows it again later.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
}

TForm* TQtFormWindow::FormModel() const { return dynamic_cast<TForm*>(Control()); }

void TQtFormWindow::SyncText() {
    if (TForm* form = FormModel()) setWindowTitle(QString::fromStdString(form->Caption()));
}

void TQtFormWindow::SyncBounds() {
    TForm* form = FormModel();
    if (!form) return;
    const QSize size(form->Width(), form->Height());
    if (Sizeable(form->BorderStyle())) {
        // Lifts the limits that setFixedSize leaves behind when the form had a fixed border style
        // before; without this resize would be held to the old size.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(size);
    } else {
        setFixedSize(size);
    }
}

void TQtFormWindow::SyncAppearance() {
    TForm* form = FormModel();
    if (!form) return;
    TQtMirror::SyncAppearance();
    // Read before the flags change, because setWindowFlags hides the window and it must come back
    // only if it was up.
    const bool shown = isVisible();
    const Qt::WindowFlags flags = FlagsFor(form->BorderStyle());
    if (windowFlags() != flags) setWindowFlags(flags);  // hides the window
    if (shown && !isVisible()) show();
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ToQColor(form->Color()));
    setPalette(colours);
    // Comes after the style change, as the border style decides between a fixed and a free size.
    SyncBounds();
}

void TQtFormWindow::Place() {
    TForm* form = FormModel();
    if (!form) return;
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QWidget* over = Backend().HostWindow();
    switch (form->Position()) {
        case poDesigned:
        case poDefaultSizeOnly: move(form->Left(), form->Top()); break;
        case poScreenCenter:
        // rect() starts at 0,0, so subtracting its centre gives the top left corner. A 400x300
        // window in a 1024x768 area at the origin goes to 511-199, 383-149, that is 312,234.
        case poDesktopCenter: move(available.center() - rect().center()); break;
        case poMainFormCenter:
        case poOwnerFormCenter:
            // Both positions centre on the host window, and on the screen when there is none.
            move((over ? over->frameGeometry().center() : available.center()) - rect().center());
            break;
        case poDefault:
        case poDefaultPosOnly: break;  // where the window system puts it
    }
}

void TQtFormWindow::SyncFocus() {
    TForm* form = FormModel();
    if (!form) return;
    TWinControl* focused = form->ActiveControl();
    // MirrorOf uses only the address, and a control that no longer has a mirror is skipped.
    if (lastFocused_ && lastFocused_ != focused)
        if (TQtMirror* previous = Backend().MirrorOf(*lastFocused_)) previous->Sync(TControlChange::Focus);
    lastFocused_ = focused;
    TQtMirror* mirror = focused ? Backend().MirrorOf(*focused) : nullptr;
    if (mirror) {
        mirror->Widget().setFocus(Qt::OtherFocusReason);
        mirror->Sync(TControlChange::Focus);
    } else {
        // With no active control the window itself takes the focus, so that no child keeps it.
        setFocus(Qt::OtherFocusReason);
    }
}

void TQtFormWindow::closeEvent(QCloseEvent* event) {
    // The window's close button asks the form to close; its close handler
    // decides, and the backend hides the window when the form is hidden.
    event->ignore();
    if (TForm* form = FormModel()) Backend().RunUserAction([form] { form->Close(); });
}

void TQtFormWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    TForm* form = FormModel();
    if (!form || !Sizeable(form->BorderStyle())) return;
    if (width() != form->Width() || height() != form->Height()) {
        // Captured before the form is touched: setting the width may sync the window back to the
        // form's old height. Dragged from 300x200 to 400x250, it could briefly become 400x200, yet
        // 250 is still what gets stored.
        const QSize size = this->size();
        Backend().RunUserAction([form, size] {
            form->SetClientWidth(size.width());
            form->SetClientHeight(size.height());
        });
    }
}

bool TQtFormWindow::event(QEvent* event) {
    // Qt's own handling comes first, so on activation the form's ActiveControl has the later say
    // on the focus.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate) SyncFocus();
    return handled;
}
