#pragma once
// The user-interface backend for real windows. Its mirror tree
// (TQtMirrorTree) shows every platform form it is asked to show as a Qt
// window with a widget per control and keeps the widgets in step as the
// model reports changes; the input router (TQtInputRouter) hands the user's
// input back to the model. The services are Qt's own: the dialogs
// (TQtDialogs: message dialogs, the row picker, the password and text
// prompts, context menus, the save-file dialog), the progress window, the
// system's clipboard (TQtClipboard) and the override cursor (TQtCursor); the
// wait pump lets Qt paint and run timers, never take input.
//
// Needs a QApplication; install it with Application->SetBackend. Destroy it
// before the QApplication.
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "TQtCursor.h"
#include "TQtDialogs.h"
#include "TQtMirrorTree.h"
#include "ui/TUserInterfaceBackend.h"

class QDialog;
class QMenu;
class QWidget;
class TQtFormWindow;
class TQtInputRouter;
class TQtMirror;
class TQtProgressWindow;

class TQtBackend : public TUserInterfaceBackend {
public:
    TQtBackend();
    ~TQtBackend() override;
    TQtBackend(const TQtBackend&) = delete;
    TQtBackend& operator=(const TQtBackend&) = delete;

    void RunModal(TForm& form) override;
    TModalResult ShowMessageDialog(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                   int helpContext) override;
    void ShowProgress(TForm* over, int kind, const std::string& text) override;
    void HideProgress() override;
    std::optional<int> PickRow(const TPickRowRequest& request) override;
    std::optional<std::string> AskPassword(const std::string& caption, const std::string& prompt) override;
    std::optional<TChoiceAnswer> AskChoice(const TChoiceRequest& request) override;
    std::optional<std::string> AskText(const std::string& caption, const std::string& prompt,
                                       const std::string& text) override;
    // At the pointer when it rests on the control's widget, else over its middle.
    std::optional<int> PopupMenu(TControl& control, const std::vector<TMenuItem>& items) override;
    void SetClipboardText(const std::string& text) override;
    std::optional<std::string> AskSaveFileName(const TSaveFileRequest& request) override;
    void CursorChanged(TCursor cursor) override;
    void PumpWhileWaiting() override;
    // Measured in the face ToQFont resolves the font to.
    int TextWidth(const TFont& font, const std::string& text) const override;
    // The thickness of the style's horizontal scroll bar, as views lay it out.
    int ScrollBarSize() const override;
    void ControlChanged(TControl& control, TControlChange what) override;
    void ControlDestroyed(TControl& control) override;

    // The mirror of a control, or nullptr while its form has no window.
    TQtMirror* MirrorOf(const TControl& control) const { return tree_.MirrorOf(control); }
    // The window of a form, or nullptr before it was first shown.
    TQtFormWindow* WindowOf(const TForm& form) const { return tree_.WindowOf(form); }
    // The window of a form, built with all its widgets when it has none.
    TQtFormWindow& EnsureWindow(TForm& form) { return tree_.EnsureWindow(form); }
    TQtProgressWindow& ProgressWindow() const { return *progress_; }

    // The host's own main window: dialogs and the progress window centre on
    // it when no form is shown.
    void SetHostWindow(QWidget* window) { hostWindow_ = window; }
    QWidget* HostWindow() const { return hostWindow_; }

    // Runs input of the user on the model: an error goes to the
    // application's error handling, never into Qt's event loop.
    void RunUserAction(const std::function<void()>& action);

    // Run once a form's window is up in its modal loop, once a dialog
    // (message, picker, password, text, save-file) is up in its own, and
    // once a context menu is: tests and unattended runs look at or answer
    // them here.
    std::function<void(TForm&, TQtFormWindow&)> OnFormShown;
    std::function<void(QDialog&)> OnDialogShown;
    std::function<void(QMenu&)> OnMenuShown;

    // Called by mirrors when they are made and destroyed.
    void Register(TControl& control, TQtMirror& mirror) { tree_.Register(control, mirror); }
    void Unregister(TControl& control, TQtMirror& mirror) { tree_.Unregister(control, mirror); }

private:
    // The window dialogs belong to: the top modal form's, else the active
    // one, else the host's.
    QWidget* DialogParent() const;

    // Declared in the order they are made: the first checks that a
    // QApplication exists; the router, made last, goes first, so that no
    // input reaches a tree being taken down.
    std::unique_ptr<TQtProgressWindow> progress_;
    TQtMirrorTree tree_;
    TQtDialogs dialogs_;
    TQtCursor cursor_;
    QPointer<QWidget> hostWindow_;
    std::unique_ptr<TQtInputRouter> router_;
};
