#pragma once
// The platform's dialogs as real Qt windows: message dialogs, the row
// picker, the password and text prompts, the choice among options, the save-file dialog and context
// menus. Each is modal in an event loop of its own, belongs to the window
// the parent function gives at the time it opens, and gives that window the
// keyboard back once it has closed.
//
// The hooks run once a dialog or a menu is up in its loop: tests and
// unattended runs look at or answer them there. They are read when a
// dialog opens, so their owner may set them at any time.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/TUserInterfaceBackend.h"

class QDialog;
class QMenu;
class QWidget;

class TQtDialogs {
public:
    TQtDialogs(std::function<QWidget*()> parent, const std::function<void(QDialog&)>& onDialogShown,
               const std::function<void(QMenu&)>& onMenuShown);

    TModalResult ShowMessage(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons);
    std::optional<int> PickRow(const TPickRowRequest& request);
    std::optional<std::string> AskPassword(const std::string& caption, const std::string& prompt);
    std::optional<std::string> AskText(const std::string& caption, const std::string& prompt, const std::string& text);
    std::optional<TChoiceAnswer> AskChoice(const TChoiceRequest& request);
    std::optional<std::string> AskSaveFileName(const TSaveFileRequest& request);
    // At the pointer when it rests on widget, else over widget's middle; over
    // the parent's middle when widget is null.
    std::optional<int> PopupMenu(QWidget* widget, const std::vector<TMenuItem>& items);

private:
    std::function<QWidget*()> parent_;
    const std::function<void(QDialog&)>& onDialogShown_;
    const std::function<void(QMenu&)>& onMenuShown_;
};
