/*
 * Answers the platform's requests to the user interface by handing each to a helper: the mirror
 * tree for forms and controls, the dialogs object for modal questions and menus, and others for
 * progress, cursor and clipboard. It adds the choice of the window a dialog belongs to, the
 * repaint during blocking calls and the barrier that keeps exceptions out of Qt's event loop. The
 * progress window is made first because making it checks for the QApplication.
 */
#include "TQtBackend.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QScrollBar>

#include "TQtClipboard.h"
#include "TQtFonts.h"
#include "TQtFormWindow.h"
#include "TQtInputRouter.h"
#include "TQtMirror.h"
#include "TQtProgressWindow.h"
#include "core/Exceptions.h"
#include "ui/TApplication.h"
#include "ui/TForm.h"

namespace {

// Checked before the first member that needs Qt is made: without a
// QApplication, Qt would crash there rather than fail.
std::unique_ptr<TQtProgressWindow> MakeProgressWindow() {
    if (!qApp) throw Exception("The Qt backend needs a QApplication");
    return std::make_unique<TQtProgressWindow>();
}

}  // namespace

// The parent is passed as a function because it must be looked up when a dialog opens: hostWindow_
// is not even constructed yet at this point. OnDialogShown and OnMenuShown are, being declared
// before dialogs_.
TQtBackend::TQtBackend()
    : progress_(MakeProgressWindow()),
      tree_(*this),
      dialogs_([this] { return DialogParent(); }, OnDialogShown, OnMenuShown),
      router_(std::make_unique<TQtInputRouter>(*this)) {}

TQtBackend::~TQtBackend() = default;

void TQtBackend::ControlChanged(TControl& control, TControlChange what) { tree_.ControlChanged(control, what); }

void TQtBackend::ControlDestroyed(TControl& control) { tree_.ControlDestroyed(control); }

void TQtBackend::RunModal(TForm& form) { tree_.RunModal(form, OnFormShown); }

// The top modal window comes before the active one, so a dialog opened from a modal form belongs
// to that form even while another window is active. The result may be null when there is no window
// at all.
QWidget* TQtBackend::DialogParent() const {
    if (QWidget* modal = tree_.TopModalWindow()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    return hostWindow_;
}

TModalResult TQtBackend::ShowMessageDialog(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                           int /*helpContext*/) {
    return dialogs_.ShowMessage(text, type, buttons);
}

void TQtBackend::ShowProgress(TForm* over, int kind, const std::string& text) {
    QWidget* window = over ? WindowOf(*over) : nullptr;
    // A form that has no window yet, or a hidden one, cannot carry the progress window, so it
    // falls back to the parent a dialog would get.
    if (!window || !window->isVisible()) window = DialogParent();
    progress_->Start(window, kind, QString::fromStdString(text));
    // The caller is likely to block next, without returning to the event loop; pumping here lets
    // the window paint before that.
    PumpWhileWaiting();
}

void TQtBackend::HideProgress() { progress_->Stop(); }

std::optional<int> TQtBackend::PickRow(const TPickRowRequest& request) { return dialogs_.PickRow(request); }

std::optional<std::string> TQtBackend::AskPassword(const std::string& caption, const std::string& prompt) {
    return dialogs_.AskPassword(caption, prompt);
}

std::optional<std::string> TQtBackend::AskText(const std::string& caption, const std::string& prompt,
                                               const std::string& text) {
    return dialogs_.AskText(caption, prompt, text);
}

std::optional<TChoiceAnswer> TQtBackend::AskChoice(const TChoiceRequest& request) {
    return dialogs_.AskChoice(request);
}

std::optional<int> TQtBackend::PopupMenu(TControl& control, const std::vector<TMenuItem>& items) {
    TQtMirror* mirror = MirrorOf(control);
    // A control whose form has no window has no mirror, and the menu is then asked for without a
    // widget.
    return dialogs_.PopupMenu(mirror ? &mirror->Widget() : nullptr, items);
}

void TQtBackend::SetClipboardText(const std::string& text) { SetSystemClipboardText(text); }

std::optional<std::string> TQtBackend::AskSaveFileName(const TSaveFileRequest& request) {
    return dialogs_.AskSaveFileName(request);
}

void TQtBackend::CursorChanged(TCursor cursor) { cursor_.Show(cursor); }

// Input that arrives meanwhile is not lost: it stays queued until an event loop that accepts input
// runs.
void TQtBackend::PumpWhileWaiting() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

void TQtBackend::RunUserAction(const std::function<void()>& action) {
    try {
        // The application's handling comes first; only what it lets through reaches the catch
        // below, which logs it and returns as if the action had ended.
        Application->RunUserAction(action);
    } catch (...) {
        // An error the application does not handle (not a std::exception)
        // still must not cross Qt's event loop, which cannot carry it.
        qCritical("An input handler raised an error that the application does not handle");
    }
}

int TQtBackend::TextWidth(const TFont& font, const std::string& text) const {
    return QFontMetrics(ToQFont(font)).horizontalAdvance(QString::fromStdString(text));
}

// A temporary bar is made on each call, so the size follows the current style. The height of a
// horizontal bar is its thickness.
int TQtBackend::ScrollBarSize() const { return QScrollBar(Qt::Horizontal).sizeHint().height(); }
