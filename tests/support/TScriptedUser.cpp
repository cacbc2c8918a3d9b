/*
 * Plays the user for the application under test: it takes the place of the application's backend
 * and answers from a script queued beforehand. The test's calls append items to script_. RunModal
 * and the dialog methods, called when the application shows something, take the front item through
 * Next, which fails unless it is of the kind the moment asks for. What is shown goes into log_,
 * which the test can query and which Fail prints. Script and log are shared by nested forms and
 * dialogs, so the items must stand in the order in which the application will ask for them.
 */
#include "TScriptedUser.h"

#include <iostream>
#include <sstream>

#include "core/Utf8.h"
#include "ui/ComponentName.h"
#include "ui/KeyCodes.h"
#include "ui/TApplication.h"
#include "ui/TDBGrid.h"
#include "ui/TForm.h"
#include "ui/TMaskEdit.h"
#include "ui/TSpeedButton.h"

namespace {

const char* KindName(TScriptedRecord::TKind kind) {
    switch (kind) {
        case TScriptedRecord::TKind::MessageDialog: return "message dialog";
        case TScriptedRecord::TKind::ProgressShown: return "progress shown";
        case TScriptedRecord::TKind::ProgressHidden: return "progress hidden";
        case TScriptedRecord::TKind::Picker: return "picker";
        case TScriptedRecord::TKind::PasswordPrompt: return "password prompt";
        case TScriptedRecord::TKind::TextPrompt: return "text prompt";
        case TScriptedRecord::TKind::Choice: return "choice";
        case TScriptedRecord::TKind::Menu: return "menu";
        case TScriptedRecord::TKind::SaveFile: return "save-file dialog";
        case TScriptedRecord::TKind::Clipboard: return "clipboard";
        case TScriptedRecord::TKind::Cursor: return "cursor";
    }
    // Reached by a value that has no case above.
    return "?";
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Test frameworks may not print exceptions of unknown types: say it here too.
[[noreturn]] void Throw(const std::string& message) {
    std::cerr << "TScriptedUser: " << message << '\n';
    throw EScriptFailure(message);
}

// Finds what the user is to click, and refuses what a user could not click. An unknown name and a
// component that is no control both end as a null pointer here and give the same message.
TControl& FindControl(TForm& form, const std::string& name) {
    auto* control = dynamic_cast<TControl*>(form.FindComponent(name));
    if (!control) Throw("The script clicks " + name + ", but " + NameOf(form) + " has no control of that name");
    if (!control->Usable() || !control->Showing())
        Throw("The script clicks " + name + ", but it is " +
              (control->Usable() ? "not shown" : "invisible or disabled"));
    return *control;
}

// Goes through FindControl, so a hidden or disabled grid is refused before its type is looked at.
TDBGrid& FindGrid(TForm& form, const std::string& name) {
    auto* grid = dynamic_cast<TDBGrid*>(&FindControl(form, name));
    if (!grid) Throw("The script works the grid " + name + ", but it is no grid");
    return *grid;
}

// Quoting keeps an empty reply, shown as "", apart from a cancelled one.
std::string ReplyText(const std::optional<std::string>& reply) { return reply ? Quoted(*reply) : "cancelled"; }

}  // namespace

// The backend in place is remembered before this object takes over, so that the destructor can put
// it back.
TScriptedUser::TScriptedUser() : previous_(Application->BackendOrNull()) { Application->SetBackend(this); }

TScriptedUser::~TScriptedUser() {
    // A backend set after this one is left alone; putting previous_ back would throw it out.
    if (Application->BackendOrNull() == this) Application->SetBackend(previous_);
    // Leftover items are just reported, as throwing from a destructor would end the program. A
    // test that must fail on them calls VerifyDone.
    if (!script_.empty()) {
        std::cerr << "TScriptedUser: " << script_.size()
                  << " scripted item(s) never ran, first: " << script_.front().Description << '\n';
    }
}

// The control is looked up when the item runs, not when it is queued, so the script can name
// controls that do not exist yet. A wrong name therefore shows at that step.
TScriptedUser& TScriptedUser::Click(std::string controlName) {
    return Action("click " + controlName,
                  [controlName](TForm& form) { form.DispatchClick(FindControl(form, controlName)); });
}

TScriptedUser& TScriptedUser::ClickButton(std::string buttonName) {
    return Action("click button " + buttonName, [buttonName](TForm& form) {
        TControl& control = FindControl(form, buttonName);
        // Stricter than Click: a control of another class fails the script even if it could be
        // clicked.
        if (!dynamic_cast<TSpeedButton*>(&control))
            Throw("The script clicks button " + buttonName + ", but it is a " + control.ClassInfo().Name);
        form.DispatchClick(control);
    });
}

TScriptedUser& TScriptedUser::Tab() { return Press(VK_TAB); }

TScriptedUser& TScriptedUser::ShiftTab() { return Press(VK_TAB, {ssShift}); }

// Sends the key down and then, for the three keys below that also yield a character, the key
// press. Other keys, Tab among them, send the key down alone; text goes through Type.
TScriptedUser& TScriptedUser::Press(std::uint16_t key, TShiftState shift) {
    return Action("press key " + std::to_string(key), [key, shift](TForm& form) {
        form.DispatchKeyDown(key, shift);
        switch (key) {
            case VK_RETURN: form.DispatchKeyPress(U'\r'); break;
            case VK_ESCAPE: form.DispatchKeyPress(U'\x1b'); break;
            case VK_BACK: form.DispatchKeyPress(U'\b'); break;
            default: break;
        }
    });
}

TScriptedUser& TScriptedUser::Type(std::string text) {
    return Action("type " + Quoted(text), [text](TForm& form) {
        // One key press for each code point, not each byte: "é" is two bytes in UTF-8 and one
        // press. No key down is sent, so handlers of that event do not see typed text.
        for (char32_t ch : Utf8::ToUtf32(text)) form.DispatchKeyPress(ch);
    });
}

TScriptedUser& TScriptedUser::Paste(std::string text) {
    return Action("paste " + Quoted(text), [text](TForm& form) {
        // The text goes to the focused control, so an earlier item must have put the focus in an
        // edit box; no focus and a control of another kind fail alike.
        auto* edit = dynamic_cast<TMaskEdit*>(form.ActiveControl());
        if (!edit)
            Throw("The script pastes " + Quoted(text) + ", but no edit box of " + NameOf(form) + " has the focus");
        edit->PasteText(text);
    });
}

TScriptedUser& TScriptedUser::CloseForm() {
    // RunModal asks for the next item as long as the form stays visible, so a close that the form
    // refuses needs further items after it.
    return Action("close the form", [](TForm& form) { form.Close(); });
}

TScriptedUser& TScriptedUser::ClickTitle(std::string gridName, int column) {
    // Unlike ClickRow, this sends no click to the grid first and does not ask whether it has the
    // focus.
    return Action("click title " + std::to_string(column) + " of " + gridName,
                  [gridName, column](TForm& form) { FindGrid(form, gridName).ClickTitle(column); });
}

TScriptedUser& TScriptedUser::ClickRow(std::string gridName, int row) {
    return Action("click row " + std::to_string(row) + " of " + gridName, [gridName, row](TForm& form) {
        TDBGrid& grid = FindGrid(form, gridName);
        // The click on the grid comes first so that the focus moves as it would for a user. If the
        // grid does not get it, the row is not clicked and the script goes on without a failure.
        form.DispatchClick(grid);
        if (grid.Focused()) grid.ClickRow(row);
    });
}

TScriptedUser& TScriptedUser::RightClickRow(std::string gridName, int row) {
    return Action("right-click row " + std::to_string(row) + " of " + gridName, [gridName, row](TForm& form) {
        TDBGrid& grid = FindGrid(form, gridName);
        form.DispatchClick(grid);
        // Needs the focus as ClickRow does. If the popup leads to PopupMenu, that takes the next
        // item while this one is still running, so the menu's answer is queued right after this.
        if (grid.Focused()) grid.ContextPopup(row);
    });
}

TScriptedUser& TScriptedUser::Do(std::function<void(TForm&)> check) {
    TItem item;
    item.Description = "run a check";
    item.Action = std::move(check);
    // Makes RunModal call the check directly, so an exception it throws reaches the caller of
    // RunModal instead of passing through RunUserAction.
    item.UnderErrorHandling = false;
    return Queue(std::move(item));
}

// Leaves ExpectedText empty, so a dialog with any text is answered; the buttons are still checked.
TScriptedUser& TScriptedUser::AnswerDialog(TModalResult result) {
    TItem item;
    item.Kind = TItem::TKind::Dialog;
    item.Description = "answer a message dialog with " + ModalResultName(result);
    item.Result = result;
    return Queue(std::move(item));
}

TScriptedUser& TScriptedUser::AnswerDialog(TModalResult result, std::string expectedText) {
    TItem item;
    item.Kind = TItem::TKind::Dialog;
    item.Description = "answer the message dialog " + Quoted(expectedText) + " with " + ModalResultName(result);
    item.Result = result;
    // Compared whole and exactly in ShowMessageDialog, not as a part of the text.
    item.ExpectedText = std::move(expectedText);
    return Queue(std::move(item));
}

TScriptedUser& TScriptedUser::Pick(int row) {
    TItem item;
    item.Kind = TItem::TKind::Pick;
    item.Description = "pick row " + std::to_string(row);
    item.Row = row;
    return Queue(std::move(item));
}

TScriptedUser& TScriptedUser::CancelPick() {
    TItem item;
    item.Kind = TItem::TKind::Pick;
    // Row stays empty, and PickRow hands that on as the cancelled answer.
    item.Description = "cancel a picker";
    return Queue(std::move(item));
}

TScriptedUser& TScriptedUser::EnterPassword(std::string password) {
    TItem item;
    item.Kind = TItem::TKind::Password;
    // The description leaves the password out, since descriptions are printed when the script
    // fails.
    item.Description = "enter a password";
    item.Password = std::move(password);
    return Queue(std::move(item));
}

TScriptedUser& TScriptedUser::CancelPassword() {
    TItem item;
    item.Kind = TItem::TKind::Password;
    // With Password left empty, AskPassword returns no value; an empty password entered by
    // EnterPassword is a value and not a cancel.
    item.Description = "cancel a password prompt";
    return Queue(std::move(item));
}

TScriptedUser& TScriptedUser::EnterText(std::string text) {
    return Answer(TItem::TKind::Text, "enter " + Quoted(text) + " in a text prompt", std::move(text));
}

TScriptedUser& TScriptedUser::CancelText() { return Answer(TItem::TKind::Text, "cancel a text prompt", std::nullopt); }

TScriptedUser& TScriptedUser::ChooseMenuItem(std::string caption) {
    return Answer(TItem::TKind::Menu, "choose " + Quoted(caption) + " in a menu", std::move(caption));
}

TScriptedUser& TScriptedUser::DismissMenu() { return Answer(TItem::TKind::Menu, "dismiss a menu", std::nullopt); }

TScriptedUser& TScriptedUser::Choose(std::string caption, std::string text) {
    TItem item;
    item.Kind = TItem::TKind::Choice;
    // The text is named in the description only when there is one; AskChoice decides whether the
    // chosen option may take it.
    item.Description = "choose " + Quoted(caption) + (text.empty() ? "" : " with " + Quoted(text)) + " in a choice";
    item.Answer = std::move(caption);
    item.ChoiceText = std::move(text);
    return Queue(std::move(item));
}

TScriptedUser& TScriptedUser::CancelChoice() { return Answer(TItem::TKind::Choice, "cancel a choice", std::nullopt); }

TScriptedUser& TScriptedUser::SaveAs(std::string path) {
    return Answer(TItem::TKind::SaveFile, "save as " + Quoted(path), std::move(path));
}

TScriptedUser& TScriptedUser::CancelSave() {
    return Answer(TItem::TKind::SaveFile, "cancel a save-file dialog", std::nullopt);
}

// The shared way to queue a reply made of one text; nullopt stands for the user cancelling, which
// differs from an empty text.
TScriptedUser& TScriptedUser::Answer(TItem::TKind kind, std::string description, std::optional<std::string> answer) {
    TItem item;
    item.Kind = kind;
    item.Description = std::move(description);
    item.Answer = std::move(answer);
    return Queue(std::move(item));
}

// The pointers lead into log_, in the order things were shown, and so must not outlive this
// object. Use them before the application shows more.
std::vector<const TScriptedRecord*> TScriptedUser::Records(TScriptedRecord::TKind kind) const {
    std::vector<const TScriptedRecord*> found;
    for (const TScriptedRecord& record : log_)
        if (record.Kind == kind) found.push_back(&record);
    return found;
}

std::vector<std::string> TScriptedUser::DialogTexts() const {
    std::vector<std::string> texts;
    for (const TScriptedRecord* record : Records(TScriptedRecord::TKind::MessageDialog)) texts.push_back(record->Text);
    return texts;
}

std::vector<TCursor> TScriptedUser::Cursors() const {
    std::vector<TCursor> cursors;
    for (const TScriptedRecord* record : Records(TScriptedRecord::TKind::Cursor)) cursors.push_back(record->Cursor);
    return cursors;
}

std::string TScriptedUser::ClipboardText() const {
    // The last copy wins, as on a real clipboard; empty when nothing was copied.
    const auto texts = Records(TScriptedRecord::TKind::Clipboard);
    return texts.empty() ? std::string() : texts.back()->Text;
}

// Gives a line for each record, in order, for the failure output. A picker titled Notas with 3
// rows of which row 1 was taken reads: picker "Notas", 3 rows -> 1. A prompt whose answer failed
// the script is still listed, with its reply at the default.
std::string TScriptedUser::Describe() const {
    std::ostringstream out;
    for (const TScriptedRecord& record : log_) {
        out << KindName(record.Kind);
        switch (record.Kind) {
            case TScriptedRecord::TKind::MessageDialog:
                out << ' ' << EnumName(record.DialogType) << ' ' << Quoted(record.Text) << " -> "
                    << ModalResultName(record.Answer);
                break;
            case TScriptedRecord::TKind::ProgressShown:
                out << ' ' << record.ProgressKind << ' ' << Quoted(record.Text) << " over "
                    << (record.FormName.empty() ? "the screen" : record.FormName);
                break;
            case TScriptedRecord::TKind::Picker:
                out << ' ' << Quoted(record.Text) << ", " << record.Rows.size() << " rows -> "
                    << (record.Picked ? std::to_string(*record.Picked) : "cancelled");
                break;
            case TScriptedRecord::TKind::PasswordPrompt:
                // The record knows only whether a password was entered, so this can print no more
                // than that.
                out << ' ' << Quoted(record.Text) << " -> " << (record.Entered ? "entered" : "cancelled");
                break;
            case TScriptedRecord::TKind::TextPrompt:
            case TScriptedRecord::TKind::SaveFile:
                out << ' ' << Quoted(record.Text) << " -> " << ReplyText(record.Reply);
                break;
            case TScriptedRecord::TKind::Choice:
                out << ' ' << Quoted(record.Text) << ", " << record.Items.size() << " items -> "
                    << ReplyText(record.Reply) << (record.ChoiceText.empty() ? "" : " " + Quoted(record.ChoiceText));
                break;
            case TScriptedRecord::TKind::Menu:
                out << " on " << record.ControlName << ", " << record.MenuItems.size() << " items -> "
                    << ReplyText(record.Reply);
                break;
            // The size in bytes stands for the text, which may be long; ClipboardText gives the
            // text itself.
            case TScriptedRecord::TKind::Clipboard: out << ' ' << record.Text.size() << " bytes"; break;
            case TScriptedRecord::TKind::Cursor: out << ' ' << record.Cursor; break;
            case TScriptedRecord::TKind::ProgressHidden: break;
        }
        out << '\n';
    }
    return out.str();
}

// For the end of a test: it fails when the application asked for less than was scripted, which the
// other methods cannot notice.
void TScriptedUser::VerifyDone() const {
    if (script_.empty()) return;
    std::string items;
    for (const TItem& item : script_) items += "\n  " + item.Description;
    Fail(std::to_string(script_.size()) + " scripted item(s) never ran:" + items);
}

void TScriptedUser::RunModal(TForm& form) {
    // One item for each turn until the form is no longer visible. An item that opens a second
    // modal form runs this method again inside itself; the inner loop takes the following items,
    // and the outer one goes on with what is left. A form still open when the script ends makes
    // Next fail, so the loop cannot hang waiting.
    while (form.Visible()) {
        TItem item = Next(TItem::TKind::Action, NameOf(form) + " is shown modally");
        // Scripted input goes through the application's RunUserAction, as a user's would; checks
        // queued by Do bypass it.
        if (item.UnderErrorHandling)
            Application->RunUserAction([&] { item.Action(form); });
        else
            item.Action(form);
        // Runs after the item has returned, so that what its handlers released is not destroyed
        // while they are still using it.
        Application->DestroyReleased();
    }
}

TModalResult TScriptedUser::ShowMessageDialog(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                              int helpContext) {
    TScriptedRecord record;
    record.Kind = TScriptedRecord::TKind::MessageDialog;
    record.Text = text;
    record.DialogType = type;
    record.Buttons = buttons;
    record.HelpContext = helpContext;
    // Logged before the answer is looked for, so that a failure in Next or in the checks below
    // lists this dialog too. Nothing else is logged until the answer is set, so log_.back() is
    // still this record.
    log_.push_back(record);
    std::string situation = "the message dialog " + Quoted(text) + " is shown";
    TItem item = Next(TItem::TKind::Dialog, situation);
    if (item.ExpectedText && *item.ExpectedText != text)
        Fail("The script expected the message dialog " + Quoted(*item.ExpectedText) + ", but " + situation);
    // A real dialog can give only the results of its buttons, so a script answering Yes to a
    // dialog with just OK fails here.
    if (!OffersResult(buttons, item.Result))
        Fail("The script answers " + ModalResultName(item.Result) + ", but no button of " + situation + " gives it");
    log_.back().Answer = item.Result;
    return item.Result;
}

// Takes no item of the script, as a progress display asks the user nothing. A null form leaves
// FormName empty, which Describe prints as "the screen".
void TScriptedUser::ShowProgress(TForm* over, int kind, const std::string& text) {
    TScriptedRecord record;
    record.Kind = TScriptedRecord::TKind::ProgressShown;
    record.Text = text;
    record.ProgressKind = kind;
    record.FormName = over ? NameOf(*over) : std::string();
    log_.push_back(record);
}

void TScriptedUser::HideProgress() {
    TScriptedRecord record;
    record.Kind = TScriptedRecord::TKind::ProgressHidden;
    log_.push_back(record);
}

std::optional<int> TScriptedUser::PickRow(const TPickRowRequest& request) {
    TScriptedRecord record;
    record.Kind = TScriptedRecord::TKind::Picker;
    record.Text = request.Title;
    record.ColumnCaptions = request.ColumnCaptions;
    record.InitialRow = request.InitialRow;
    // The cells are copied now, while the request is at hand, so a test can look at them after the
    // picker is gone. With no CellText function the cells are empty strings.
    for (int row = 0; row < request.RowCount; ++row) {
        std::vector<std::string> cells;
        for (int column = 0; column < static_cast<int>(request.ColumnCaptions.size()); ++column)
            cells.push_back(request.CellText ? request.CellText(row, column) : std::string());
        record.Rows.push_back(std::move(cells));
    }
    log_.push_back(record);
    std::string situation = "the picker " + Quoted(request.Title) + " is shown";
    TItem item = Next(TItem::TKind::Pick, situation);
    // With 3 rows, 0 to 2 pass and 3 fails. An item without a row is a cancel and skips the check.
    if (item.Row && (*item.Row < 0 || *item.Row >= request.RowCount))
        Fail("The script picks row " + std::to_string(*item.Row) + ", but " + situation + " with " +
             std::to_string(request.RowCount) + " rows");
    log_.back().Picked = item.Row;
    return item.Row;
}

std::optional<std::string> TScriptedUser::AskPassword(const std::string& caption, const std::string& prompt) {
    TScriptedRecord record;
    record.Kind = TScriptedRecord::TKind::PasswordPrompt;
    record.Caption = caption;
    record.Text = prompt;
    log_.push_back(record);
    TItem item = Next(TItem::TKind::Password, "the password prompt " + Quoted(prompt) + " is shown");
    // The log keeps whether there was an answer and not the password, which goes to the caller
    // alone.
    log_.back().Entered = item.Password.has_value();
    return item.Password;
}

// The common course of the text prompt, the menu and the save-file dialog: log the record, take
// the item, then complete the record with the reply. Logging comes first so that a failure in Next
// shows what was on the screen.
std::optional<std::string> TScriptedUser::Answered(TScriptedRecord record, TItem::TKind kind,
                                                   const std::string& situation) {
    log_.push_back(std::move(record));
    TItem item = Next(kind, situation);
    log_.back().Entered = item.Answer.has_value();
    log_.back().Reply = item.Answer;
    return item.Answer;
}

std::optional<std::string> TScriptedUser::AskText(const std::string& caption, const std::string& prompt,
                                                  const std::string& text) {
    TScriptedRecord record;
    record.Kind = TScriptedRecord::TKind::TextPrompt;
    record.Caption = caption;
    record.Text = prompt;
    record.Offered = text;
    return Answered(std::move(record), TItem::TKind::Text, "the text prompt " + Quoted(prompt) + " is shown");
}

// Turns the scripted caption into the index the application expects: with the items Abrir and
// Copiar, choosing Copiar returns 1. Where two items share a caption, the first decides, and if it
// is disabled the script fails.
std::optional<int> TScriptedUser::PopupMenu(TControl& control, const std::vector<TMenuItem>& items) {
    TScriptedRecord record;
    record.Kind = TScriptedRecord::TKind::Menu;
    record.ControlName = NameOf(control);
    record.MenuItems = items;
    const std::string situation = "a menu is shown on " + NameOf(control);
    const std::optional<std::string> caption = Answered(std::move(record), TItem::TKind::Menu, situation);
    if (!caption) return std::nullopt;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].Caption == *caption) {
            if (!items[i].Enabled)
                Fail("The script chooses " + Quoted(*caption) + ", but it is disabled: " + situation);
            return static_cast<int>(i);
        }
    // Fail throws, so no value has to be returned after it.
    Fail("The script chooses " + Quoted(*caption) + ", but " + situation + " without such an item");
}

std::optional<TChoiceAnswer> TScriptedUser::AskChoice(const TChoiceRequest& request) {
    TScriptedRecord record;
    record.Kind = TScriptedRecord::TKind::Choice;
    record.Text = request.Title;
    record.Offered = request.Prompt;
    record.Items = request.Items;
    record.Options = request.Options;
    const std::string situation = "the choice " + Quoted(request.Title) + " is shown";
    log_.push_back(std::move(record));
    TItem item = Next(TItem::TKind::Choice, situation);
    // Stays the record of this choice, as nothing is logged before the method returns.
    TScriptedRecord& logged = log_.back();
    logged.Reply = item.Answer;
    if (!item.Answer) return std::nullopt;
    for (std::size_t i = 0; i < request.Options.size(); ++i) {
        if (request.Options[i].Caption != *item.Answer) continue;
        // Text for an option that takes none is a mistake in the script. The reverse is let
        // through: an option that needs text may be chosen without one, and the application gets
        // the empty text.
        if (!item.ChoiceText.empty() && !request.Options[i].NeedsText)
            Fail("The script types " + Quoted(item.ChoiceText) + " for " + Quoted(*item.Answer) +
                 ", which takes no text: " + situation);
        // The field takes no more than its characters, as a real one.
        std::u32string chars = Utf8::ToUtf32(item.ChoiceText);
        // Counted in code points, not bytes: with a limit of 5, "não há" becomes "não h". A limit
        // of 0 cuts nothing.
        if (request.TextMaxChars > 0 && chars.size() > request.TextMaxChars) chars.resize(request.TextMaxChars);
        logged.ChoiceText = Utf8::FromUtf32(chars);
        // Asked with the length after the cut, so TextCount holds what the field would say about
        // the text it really took.
        if (request.CountText) logged.TextCount = request.CountText(chars.size());
        return TChoiceAnswer{static_cast<int>(i), logged.ChoiceText};
    }
    Fail("The script chooses " + Quoted(*item.Answer) + ", but " + situation + " without such an option");
}

// The text goes into the log and not to the system's clipboard, so tests running side by side do
// not disturb one another.
void TScriptedUser::SetClipboardText(const std::string& text) {
    TScriptedRecord record;
    record.Kind = TScriptedRecord::TKind::Clipboard;
    record.Text = text;
    log_.push_back(std::move(record));
}

std::optional<std::string> TScriptedUser::AskSaveFileName(const TSaveFileRequest& request) {
    TScriptedRecord record;
    record.Kind = TScriptedRecord::TKind::SaveFile;
    record.Text = request.Title;
    // The name the application proposes is kept as Offered, apart from the path the script
    // replies, so a test can check both. No file is touched here.
    record.Offered = request.FileName;
    return Answered(std::move(record), TItem::TKind::SaveFile,
                    "the save-file dialog " + Quoted(request.Title) + " is shown");
}

// Logged and not answered; Cursors gives the changes back in order.
void TScriptedUser::CursorChanged(TCursor cursor) {
    TScriptedRecord record;
    record.Kind = TScriptedRecord::TKind::Cursor;
    record.Cursor = cursor;
    log_.push_back(record);
}

// Items run in the order they were queued, and returning the object lets a test chain its calls
// into one script.
TScriptedUser& TScriptedUser::Queue(TItem item) {
    script_.push_back(std::move(item));
    return *this;
}

TScriptedUser& TScriptedUser::Action(std::string description, std::function<void(TForm&)> action) {
    TItem item;
    item.Description = std::move(description);
    item.Action = std::move(action);
    return Queue(std::move(item));
}

// Hands out the front item and removes it before it runs, which is what lets a nested form or
// dialog go on with the one after it.
TScriptedUser::TItem TScriptedUser::Next(TItem::TKind kind, const std::string& situation) {
    if (script_.empty()) Fail(situation + ", but the script has run out");
    // Nothing is skipped to find a fitting item: a text prompt met by "pick row 2" fails. The item
    // stays in the script, so the destructor still reports it.
    if (script_.front().Kind != kind)
        Fail(situation + ", but the next scripted item is: " + script_.front().Description);
    TItem item = std::move(script_.front());
    script_.pop_front();
    return item;
}

// Prints the log as well as throwing, because the exception carries the message alone and may be
// caught on its way through the application.
void TScriptedUser::Fail(const std::string& message) const {
    std::cerr << "TScriptedUser: " << message << "\nWhat was shown:\n" << Describe();
    throw EScriptFailure(message);
}
