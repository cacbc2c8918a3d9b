#pragma once
// The user-interface backend for real windows. It mirrors every platform
// form it is asked to show as a Qt window with a widget per control, keeps
// the widgets in step as the model reports changes, and hands the user's
// input back to the model (TQtInputRouter). Message dialogs, the row picker,
// the password and text prompts, context menus, the save-file dialog and the
// progress window are real Qt windows, and the clipboard is the system's; the
// wait pump lets Qt paint and run timers, never take input.
//
// Needs a QApplication; install it with Application->SetBackend. Destroy it
// before the QApplication.
#include <QPointer>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "ui/TUserInterfaceBackend.h"

class QDialog;
class QEventLoop;
class QMenu;
class QWidget;
class TQtFormWindow;
class TQtInputRouter;
class TQtMirror;
class TQtProgressWindow;
class TWinControl;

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
    TQtMirror* MirrorOf(const TControl& control) const;
    // The window of a form, or nullptr before it was first shown.
    TQtFormWindow* WindowOf(const TForm& form) const;
    // The window of a form, built with all its widgets when it has none.
    TQtFormWindow& EnsureWindow(TForm& form);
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
    void Register(TControl& control, TQtMirror& mirror);
    void Unregister(TControl& control, TQtMirror& mirror);

private:
    struct TModalLoop {
        TForm* Form;
        QEventLoop* Loop;
    };

    TQtMirror& Build(TControl& control, QWidget& parent);
    void SyncChildren(TWinControl& container);
    void Dismantle(TQtMirror& mirror);
    void FormVisibilityChanged(TForm& form);
    void EndModalLoops(const TControl* form);
    // The window dialogs belong to: the top modal form's, else the host's.
    QWidget* DialogParent() const;

    std::unordered_map<const TControl*, TQtMirror*> mirrors_;
    std::vector<TModalLoop> modalLoops_;
    std::unique_ptr<TQtInputRouter> router_;
    std::unique_ptr<TQtProgressWindow> progress_;
    QPointer<QWidget> hostWindow_;
    bool cursorOverridden_ = false;
};
