#pragma once
// The headless user-interface backend for tests: a scripted user.
//
// Queue what the user does and answers, then run the program:
//
//     TScriptedUser user;  // installs itself as Application's backend
//     user.Click("medIE").Type("123").Tab().AnswerDialog(mrOk).CloseForm();
//     form->ShowModal();
//
// The modal loop runs the queued actions one at a time on the modal form.
// A dialog, picker, password or text prompt, choice, context menu or save-file
// dialog takes the next queued item, which must be an answer for it. Whenever the next item does not fit (an action
// where an answer is due, an answer where an action is due, a modal form with the script run out, a control that does
// not exist or cannot be clicked) it throws EScriptFailure, never waits. The message also goes to stderr, as a test
// framework may not print exceptions of unknown types.
//
// Everything shown is logged in order: dialogs, progress, pickers, password
// prompts (never the password), text prompts, menus, save-file dialogs,
// clipboard texts, cursor changes.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "EScriptFailure.h"
#include "ui/TShiftState.h"
#include "ui/TUserInterfaceBackend.h"

struct TScriptedRecord {
    enum class TKind {
        MessageDialog,
        ProgressShown,
        ProgressHidden,
        Picker,
        PasswordPrompt,
        TextPrompt,
        Choice,
        Menu,
        SaveFile,
        Clipboard,
        Cursor
    };
    TKind Kind = TKind::MessageDialog;
    // Dialog text, progress text, picker title, password or text prompt, the
    // text a text prompt offered, save-file dialog title, clipboard text.
    std::string Text;
    TMsgDlgType DialogType = mtCustom;
    TMsgDlgButtons Buttons;
    int HelpContext = 0;
    TModalResult Answer = mrNone;  // of a message dialog
    std::string FormName;          // progress: the form it is shown over
    int ProgressKind = 0;
    std::vector<std::string> ColumnCaptions;     // picker
    std::vector<std::vector<std::string>> Rows;  // picker: every cell's text
    int InitialRow = 0;                          // picker
    std::optional<int> Picked;                   // picker: nullopt when cancelled
    std::string Caption;                         // password and text prompts
    bool Entered = false;                        // password and text prompts answered
    std::string Offered;                         // text prompt: its text; save-file: the name
    std::vector<TMenuItem> MenuItems;            // menu
    std::string ControlName;                     // menu: the control it opened on
    std::optional<std::string> Reply;            // text, menu item's or option's caption, path; nullopt: cancelled
    std::vector<std::string> Items;              // choice: the lines of what it applies to
    std::vector<TChoiceOption> Options;          // choice
    std::string ChoiceText;                      // choice: the text typed
    std::string TextCount;                       // choice: the count shown for the text typed
    TCursor Cursor = 0;
};

class TScriptedUser : public TUserInterfaceBackend {
public:
    // Installs itself as the backend; the destructor puts back the previous.
    TScriptedUser();
    ~TScriptedUser() override;
    TScriptedUser(const TScriptedUser&) = delete;
    TScriptedUser& operator=(const TScriptedUser&) = delete;

    // Actions, run by the modal loop on the modal form.
    // A click on the control of that name: focuses it when it takes the
    // focus, presses it when it is a button. Fails when it does not exist
    // or is not usable.
    TScriptedUser& Click(std::string controlName);
    // Like Click, and fails unless the control is a speed button.
    TScriptedUser& ClickButton(std::string buttonName);
    TScriptedUser& Tab();
    TScriptedUser& ShiftTab();
    // A key down; Return, Escape and Backspace then also type their
    // character, as a keyboard does.
    TScriptedUser& Press(std::uint16_t key, TShiftState shift = {});
    // Types each character of text as a key press.
    TScriptedUser& Type(std::string text);
    // Pastes text into the focused edit box; fails when none has the focus.
    TScriptedUser& Paste(std::string text);
    TScriptedUser& CloseForm();
    // A click on column's title of the grid of that name.
    TScriptedUser& ClickTitle(std::string gridName, int column);
    // A click on row of the grid of that name, as the renderer hands it.
    TScriptedUser& ClickRow(std::string gridName, int row);
    // A right click on row (-1: below the rows) of the grid of that name:
    // moves the focus there as a click does, then opens its context menu.
    TScriptedUser& RightClickRow(std::string gridName, int row);
    // Runs check with the modal form, outside the application's error
    // handling: its exceptions leave the modal loop.
    TScriptedUser& Do(std::function<void(TForm&)> check);

    // Answers.
    TScriptedUser& AnswerDialog(TModalResult result);
    // Also fails unless the dialog's text is expectedText.
    TScriptedUser& AnswerDialog(TModalResult result, std::string expectedText);
    TScriptedUser& Pick(int row);
    TScriptedUser& CancelPick();
    TScriptedUser& EnterPassword(std::string password);
    TScriptedUser& CancelPassword();
    TScriptedUser& EnterText(std::string text);
    TScriptedUser& CancelText();
    // Fails unless the menu has an enabled item of that caption.
    TScriptedUser& ChooseMenuItem(std::string caption);
    TScriptedUser& DismissMenu();
    // Fails unless the choice has an option of that caption; text is typed
    // into the text field (which the option must take when text is given).
    TScriptedUser& Choose(std::string caption, std::string text = "");
    TScriptedUser& CancelChoice();
    TScriptedUser& SaveAs(std::string path);
    TScriptedUser& CancelSave();

    // What happened.
    const std::vector<TScriptedRecord>& Log() const { return log_; }
    std::vector<const TScriptedRecord*> Records(TScriptedRecord::TKind kind) const;
    // The texts of the message dialogs shown, in order.
    std::vector<std::string> DialogTexts() const;
    std::vector<TCursor> Cursors() const;
    // What the program last put on the clipboard ("" before it did).
    std::string ClipboardText() const;
    void ClearLog() { log_.clear(); }
    // A readable account of the log, for failure messages.
    std::string Describe() const;
    int PumpCount() const { return pumps_; }
    // Items still queued.
    std::size_t Pending() const { return script_.size(); }
    // Throws EScriptFailure listing what is still queued.
    void VerifyDone() const;

    // TUserInterfaceBackend.
    void RunModal(TForm& form) override;
    TModalResult ShowMessageDialog(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                   int helpContext) override;
    void ShowProgress(TForm* over, int kind, const std::string& text) override;
    void HideProgress() override;
    std::optional<int> PickRow(const TPickRowRequest& request) override;
    std::optional<std::string> AskPassword(const std::string& caption, const std::string& prompt) override;
    std::optional<std::string> AskText(const std::string& caption, const std::string& prompt,
                                       const std::string& text) override;
    std::optional<TChoiceAnswer> AskChoice(const TChoiceRequest& request) override;
    std::optional<int> PopupMenu(TControl& control, const std::vector<TMenuItem>& items) override;
    void SetClipboardText(const std::string& text) override;
    std::optional<std::string> AskSaveFileName(const TSaveFileRequest& request) override;
    void CursorChanged(TCursor cursor) override;
    void PumpWhileWaiting() override { ++pumps_; }

private:
    struct TItem {
        enum class TKind { Action, Dialog, Pick, Password, Text, Choice, Menu, SaveFile };
        TKind Kind = TKind::Action;
        std::string Description;
        std::function<void(TForm&)> Action;
        bool UnderErrorHandling = true;  // actions: through RunUserAction
        TModalResult Result = mrNone;
        std::optional<std::string> ExpectedText;
        std::optional<int> Row;
        std::optional<std::string> Password;
        std::optional<std::string> Answer;  // text, menu item's or option's caption, path
        std::string ChoiceText;
    };

    TScriptedUser& Queue(TItem item);
    TScriptedUser& Action(std::string description, std::function<void(TForm&)> action);
    TScriptedUser& Answer(TItem::TKind kind, std::string description, std::optional<std::string> answer);
    // Logs record, takes the next item, which must be of kind, as its answer.
    std::optional<std::string> Answered(TScriptedRecord record, TItem::TKind kind, const std::string& situation);
    // The next item, which must be of that kind; fails otherwise.
    TItem Next(TItem::TKind kind, const std::string& situation);
    [[noreturn]] void Fail(const std::string& message) const;

    std::deque<TItem> script_;
    std::vector<TScriptedRecord> log_;
    TUserInterfaceBackend* previous_ = nullptr;
    int pumps_ = 0;
};
