/*
 * An application-wide event filter takes key and mouse events aimed at form windows and turns them
 * into calls on the platform form and its mirrors. For a key press, Key reads everything it needs
 * from the event first, then applies it to the form inside one user action. For the mouse, the
 * mirror around the receiving widget is looked up and the pressed widget is remembered, so that
 * moves and the release count only on that same widget. Returning true from eventFilter ends the
 * event there, while false lets Qt deliver it as usual.
 */
#include "TQtInputRouter.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "TQtBackend.h"
#include "TQtFormWindow.h"
#include "TQtKeys.h"
#include "TQtMirror.h"
#include "ui/KeyCodes.h"
#include "ui/TForm.h"
#include "ui/TMaskEdit.h"

namespace {

// The nearest enclosing window decides, so a dialog opened over a form is its own window and keeps
// its input. Objects that are not widgets give nullptr.
TQtFormWindow* FormWindowOf(QObject* watched) {
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget ? qobject_cast<TQtFormWindow*>(widget->window()) : nullptr;
}

// The mirror a mouse event on receiver is for, or nullptr when Qt keeps it
// (scroll bars, grid titles).
TQtMirror* MirrorUnder(QWidget* receiver) {
    // The walk goes outward from the receiver, so a scroll bar inside a mirrored widget is met
    // before the mirror and ends the search.
    for (QWidget* w = receiver; w; w = w->parentWidget()) {
        if (qobject_cast<QScrollBar*>(w) || qobject_cast<QHeaderView*>(w)) return nullptr;
        if (auto* mirror = dynamic_cast<TQtMirror*>(w)) return mirror;
    }
    return nullptr;
}

enum class TClipboardOp { None, Copy, Cut, Paste };

TClipboardOp ClipboardOpOf(const QKeyEvent& event) {
    // Other bits, such as the keypad's, are masked off so that Ctrl+Insert on the keypad still
    // equals Ctrl alone. Ctrl+Shift+C matches neither test and gives None.
    const auto modifiers = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = event.key();
    if (modifiers == Qt::ControlModifier) {
        if (key == Qt::Key_C || key == Qt::Key_Insert) return TClipboardOp::Copy;
        if (key == Qt::Key_X) return TClipboardOp::Cut;
        if (key == Qt::Key_V) return TClipboardOp::Paste;
    }
    if (modifiers == Qt::ShiftModifier) {
        if (key == Qt::Key_Delete) return TClipboardOp::Cut;
        if (key == Qt::Key_Insert) return TClipboardOp::Paste;
    }
    return TClipboardOp::None;
}

}  // namespace

TQtInputRouter::TQtInputRouter(TQtBackend& backend) : backend_(backend) { qApp->installEventFilter(this); }

TQtInputRouter::~TQtInputRouter() {
    // qApp is null when the application object has gone before the router.
    if (qApp) qApp->removeEventFilter(this);
}

bool TQtInputRouter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride: {
            TQtFormWindow* window = FormWindowOf(watched);
            if (!window) return false;
            // Accepting the override keeps the host's shortcuts from firing
            // while a form has the keyboard.
            event->accept();
            // Releases and overrides are swallowed without acting, so a keystroke reaches the form
            // once, on its press.
            if (event->type() == QEvent::KeyPress) Key(*window, static_cast<QKeyEvent&>(*event));
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: {
            auto* receiver = qobject_cast<QWidget*>(watched);
            if (!receiver || !FormWindowOf(watched)) return false;
            return Mouse(*receiver, static_cast<QMouseEvent&>(*event));
        }
        default: return false;
    }
}

void TQtInputRouter::Key(TQtFormWindow& window, const QKeyEvent& event) {
    auto* form = dynamic_cast<TForm*>(window.Control());
    if (!form) return;
    std::optional<std::uint16_t> key = VirtualKeyOf(event.key());
    TShiftState shift = ShiftStateOf(event.modifiers());
    if (event.key() == Qt::Key_Backtab) shift.Include(ssShift);
    const TClipboardOp clipboardOp = ClipboardOpOf(event);
    const std::u32string typed = TypedCharacters(event);

    backend_.RunUserAction([&] {
        auto* edit = dynamic_cast<TMaskEdit*>(form->ActiveControl());
        // Read before the key goes out, because the key itself may change the selection. If "abc"
        // is selected and the VK_DELETE of Shift+Delete already removes it, the clipboard still
        // gets "abc", and the SelLength() test below prevents a second deletion.
        const std::string selected = edit ? edit->SelText() : std::string();
        if (key) form->DispatchKeyDown(*key, shift);
        // The key handlers may have moved the focus: clipboard work is for
        // the box that still has it.
        if (edit && edit != form->ActiveControl()) edit = nullptr;
        if (edit && (clipboardOp == TClipboardOp::Copy || clipboardOp == TClipboardOp::Cut) && !selected.empty())
            QGuiApplication::clipboard()->setText(QString::fromStdString(selected));
        if (edit && clipboardOp == TClipboardOp::Cut && edit->SelLength() > 0) edit->DeleteForward();
        if (edit && clipboardOp == TClipboardOp::Paste)
            edit->PasteText(QGuiApplication::clipboard()->text().toStdString());
        for (char32_t ch : typed) {
            // A handler for an earlier character may have hidden the form; the remaining
            // characters are then dropped.
            if (!form->Visible()) break;
            form->DispatchKeyPress(ch);
        }
    });
}

bool TQtInputRouter::Mouse(QWidget& receiver, const QMouseEvent& event) {
    const QPoint position = event.position().toPoint();
    if (event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonDblClick) {
        TQtMirror* mirror = MirrorUnder(&receiver);
        if (!mirror) return false;
        if (event.button() == Qt::RightButton && event.type() == QEvent::MouseButtonPress)
            backend_.RunUserAction([&] { mirror->ContextMenuPress(position); });
        if (event.button() != Qt::LeftButton) return true;
        // Stored before the action runs, since the handlers may get the widget destroyed; the
        // QPointer then turns null by itself.
        pressedWidget_ = &receiver;
        const bool doubleClick = event.type() == QEvent::MouseButtonDblClick;
        backend_.RunUserAction([&] { mirror->MousePress(position, doubleClick); });
        return true;
    }
    // Without a matching press, a move or release over a mirror is swallowed, and elsewhere it is
    // left to Qt.
    if (!pressedWidget_ || pressedWidget_ != &receiver) return MirrorUnder(&receiver) != nullptr;
    TQtMirror* mirror = MirrorUnder(&receiver);
    if (!mirror) return false;
    if (event.type() == QEvent::MouseMove) {
        if (event.buttons() & Qt::LeftButton) backend_.RunUserAction([&] { mirror->MouseMove(position); });
    } else if (event.button() == Qt::LeftButton) {
        // Cleared before the handler, so an event loop started inside it does not find an old
        // press.
        pressedWidget_ = nullptr;
        backend_.RunUserAction([&] { mirror->MouseRelease(position); });
    }
    return true;
}
