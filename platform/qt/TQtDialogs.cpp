/*
 * Runs each dialog or menu as a local object in a blocking event loop and turns its outcome into a
 * plain value, with nullopt where the user chose nothing. The calls share one order: ask for the
 * parent window, set up the return of the keyboard, build the window, queue the hook, then run the
 * loop. The hook has to be queued before the loop starts, since nothing after that call runs until
 * the window has closed. Locals are destroyed in reverse order, so the dialog is gone before its
 * parent is activated.
 */
#include "TQtDialogs.h"

#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>

#include "TQtChoiceDialog.h"
#include "TQtMessageDialog.h"
#include "TQtPasswordDialog.h"
#include "TQtRowPicker.h"
#include "TQtText.h"
#include "ui/DesktopMessages.h"

namespace {

// The window a dialog came from takes the keyboard back once the dialog has
// closed. A window manager would do it; without one (a bare X server, the
// offscreen platform) the keyboard stays with nobody, and the box that the
// platform focused shows no caret.
class TActivationReturn {
public:
    explicit TActivationReturn(QWidget* window) : window_(window) {}
    ~TActivationReturn() {
        // The event loop may have destroyed or hidden the window meanwhile; then nothing is
        // activated.
        if (window_ && window_->isVisible()) window_->activateWindow();
    }
    // A copy would activate the window a second time, when it went out of scope.
    TActivationReturn(const TActivationReturn&) = delete;
    TActivationReturn& operator=(const TActivationReturn&) = delete;

private:
    // Becomes null by itself when the window is deleted, where a plain pointer would dangle.
    QPointer<QWidget> window_;
};

// Runs onShown once window (a dialog, a menu) is up in its own event loop.
template <class TWindow>
void WhenShown(TWindow& window, const std::function<void(TWindow&)>& onShown) {
    // A zero timer fires only when an event loop runs, which is the window's own. With the window
    // as its context, the call is dropped if the window is destroyed first. Both captures are
    // references, so the hook must outlive the loop.
    if (onShown) QTimer::singleShot(0, &window, [&window, &onShown] { onShown(window); });
}

}  // namespace

// The parent function is kept by value but the hooks by reference: they must be lasting objects
// that outlive this one, and a change to them is seen by the next dialog.
TQtDialogs::TQtDialogs(std::function<QWidget*()> parent, const std::function<void(QDialog&)>& onDialogShown,
                       const std::function<void(QMenu&)>& onMenuShown)
    : parent_(std::move(parent)), onDialogShown_(onDialogShown), onMenuShown_(onMenuShown) {}

TModalResult TQtDialogs::ShowMessage(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) {
    QWidget* parent = parent_();
    TActivationReturn activation(parent);
    return RunMessageDialog(parent, text, type, buttons, onDialogShown_);
}

std::optional<int> TQtDialogs::PickRow(const TPickRowRequest& request) {
    QWidget* parent = parent_();
    TActivationReturn activation(parent);
    TQtRowPicker picker(request, parent);
    // The template argument is named because the derived dialog and the hook's QDialog would
    // otherwise deduce two different types.
    WhenShown<QDialog>(picker, onDialogShown_);
    picker.exec();
    return picker.Chosen();
}

std::optional<std::string> TQtDialogs::AskPassword(const std::string& caption, const std::string& prompt) {
    QWidget* parent = parent_();
    TActivationReturn activation(parent);
    TQtPasswordDialog dialog(caption, prompt, parent);
    WhenShown<QDialog>(dialog, onDialogShown_);
    return dialog.Ask();
}

std::optional<std::string> TQtDialogs::AskText(const std::string& caption, const std::string& prompt,
                                               const std::string& text) {
    QWidget* parent = parent_();
    TActivationReturn activation(parent);
    QInputDialog dialog(parent);
    dialog.setObjectName("textPrompt");
    dialog.setWindowTitle(QString::fromStdString(caption));
    dialog.setLabelText(QString::fromStdString(prompt));
    dialog.setTextValue(QString::fromStdString(text));
    dialog.setOkButtonText(QtText(TDesktopText::ButtonOk));
    dialog.setCancelButtonText(QtText(TDesktopText::ButtonCancel));
    WhenShown<QDialog>(dialog, onDialogShown_);
    // OK on an empty box gives an empty string, which callers can tell from the nullopt of a
    // cancelled prompt.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue().toStdString();
}

std::optional<TChoiceAnswer> TQtDialogs::AskChoice(const TChoiceRequest& request) {
    QWidget* parent = parent_();
    TActivationReturn activation(parent);
    TQtChoiceDialog dialog(request, parent);
    WhenShown<QDialog>(dialog, onDialogShown_);
    dialog.exec();
    return dialog.Answer();
}

std::optional<std::string> TQtDialogs::AskSaveFileName(const TSaveFileRequest& request) {
    QWidget* parent = parent_();
    TActivationReturn activation(parent);
    QFileDialog dialog(parent, QString::fromStdString(request.Title));
    dialog.setObjectName("saveFileDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The platform asks before replacing a file, in the user's language.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(QString::fromStdString(request.Filter));
    dialog.setDefaultSuffix(QString::fromStdString(request.DefaultSuffix));
    // Where a person keeps such files, rather than wherever the program started.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A documents folder that does not exist on disk gives way to the home folder.
    dialog.setDirectory(QDir(documents).exists() ? documents : QDir::homePath());
    dialog.selectFile(QString::fromStdString(request.FileName));
    dialog.setLabelText(QFileDialog::LookIn, QtText(TDesktopText::SaveFileLookIn));
    dialog.setLabelText(QFileDialog::FileName, QtText(TDesktopText::SaveFileName));
    dialog.setLabelText(QFileDialog::FileType, QtText(TDesktopText::SaveFileType));
    dialog.setLabelText(QFileDialog::Accept, QtText(TDesktopText::SaveFileAccept));
    dialog.setLabelText(QFileDialog::Reject, QtText(TDesktopText::ButtonCancel));
    WhenShown<QDialog>(dialog, onDialogShown_);
    // Accepting without any selected file counts as cancelling.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

std::optional<int> TQtDialogs::PopupMenu(QWidget* widget, const std::vector<TMenuItem>& items) {
    if (!widget) widget = parent_();
    // The keyboard goes back to the top-level window that holds the widget, not to the widget
    // itself.
    TActivationReturn activation(widget ? widget->window() : nullptr);
    QMenu menu(widget);
    menu.setObjectName("contextMenu");
    std::vector<QAction*> actions;
    for (const TMenuItem& item : items) {
        // After a tab, a menu shows the keys in its column of shortcuts.
        QString text = QString::fromStdString(item.Caption);
        if (!item.ShortCut.empty()) text += '\t' + QString::fromStdString(item.ShortCut);
        QAction* action = menu.addAction(text);
        action->setEnabled(item.Enabled);
        // Every item adds one action, disabled ones too, so positions here match those in items.
        actions.push_back(action);
    }
    QPoint at = QCursor::pos();
    // For a widget of 200 by 100 pixels, a pointer at its local (250, 40) lies outside, so the
    // menu opens at local (99, 49). Without any widget the menu stays at the pointer.
    if (widget && !widget->rect().contains(widget->mapFromGlobal(at)))
        at = widget->mapToGlobal(widget->rect().center());
    WhenShown<QMenu>(menu, onMenuShown_);
    QAction* chosen = menu.exec(at);
    const auto it = std::find(actions.begin(), actions.end(), chosen);
    // The menu gives a null action when it is closed without a choice.
    if (!chosen || it == actions.end()) return std::nullopt;
    // The distance from the start is the index in items: choosing the third entry gives 2.
    return static_cast<int>(it - actions.begin());
}
