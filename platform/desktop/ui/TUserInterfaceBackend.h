#pragma once
// What the platform needs of a user interface: the modal loop, dialogs, the
// progress window, the row picker, the password and text prompts, a choice
// among options with a text, context
// menus, the clipboard, the save-file dialog, the cursor, a repaint while a
// blocking call waits, and the sizes of texts and scroll bars. The Qt renderer implements it for real windows,
// TScriptedUser for tests. Application->SetBackend installs one.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TControlChange.h"
#include "TCursor.h"
#include "TModalResult.h"
#include "TMsgDlgBtn.h"
#include "TMsgDlgType.h"

class TControl;
class TFont;
class TForm;

// A choice of one row among rows of text, for search buttons.
struct TPickRowRequest {
    std::string Title;
    std::vector<std::string> ColumnCaptions;
    // Pixel widths per column; empty lets the backend choose.
    std::vector<int> ColumnWidths;
    int RowCount = 0;
    // The text of a cell; called only for 0 <= row < RowCount.
    std::function<std::string(int row, int column)> CellText;
    // The row selected when the picker opens (-1: none).
    int InitialRow = 0;
};

// One item of a context menu.
struct TMenuItem {
    std::string Caption;
    // The keys that do the same, shown beside the caption ("Ctrl+C"); may be empty.
    std::string ShortCut;
    bool Enabled = true;
};

// One option of a choice: its caption, what it means in a sentence, and
// whether choosing it asks for the request's text.
struct TChoiceOption {
    std::string Caption;
    std::string Description;
    bool NeedsText = false;
};

// A choice of one option among a few, for what Items lists (one item each,
// in the order given, shown as they are, a line break where they have one), with a line of text that some
// options need: the backend offers the text field while such an option is
// chosen, takes at most TextMaxChars characters there and shows CountText
// of the characters typed as they are typed.
struct TChoiceRequest {
    std::string Title;
    std::string Prompt;
    std::vector<std::string> Items;
    std::vector<TChoiceOption> Options;
    int InitialOption = 0;
    std::string TextLabel;
    std::string InitialText;
    std::size_t TextMaxChars = 0;
    std::function<std::string(std::size_t chars)> CountText;
};

// The option chosen and the text typed (empty for an option without it).
struct TChoiceAnswer {
    int Option = 0;
    std::string Text;
};

// A file name for the user to choose to write a file to.
struct TSaveFileRequest {
    std::string Title;
    // The name offered, without a folder.
    std::string FileName;
    // The kind of file offered, in the user's words and with its pattern:
    // "Arquivos CSV (*.csv)".
    std::string Filter;
    // Added to a name chosen without an extension ("csv").
    std::string DefaultSuffix;
};

class TUserInterfaceBackend {
public:
    virtual ~TUserInterfaceBackend() = default;

    // The modal loop of form, which is shown: takes user input for it until
    // it is no longer shown (closed or hidden), then returns. Exceptions of
    // the handlers that input runs go to Application->RunUserAction's
    // handling; the loop goes on.
    virtual void RunModal(TForm& form) = 0;
    // A modal message dialog; returns the result of the button pressed
    // (mrCancel, or the only button's result, when the dialog is dismissed).
    virtual TModalResult ShowMessageDialog(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                           int helpContext) = 0;
    // Shows (or replaces) the progress window of that kind with text, over a
    // form (nullptr: over the screen). It stays until HideProgress; it takes
    // no input.
    virtual void ShowProgress(TForm* over, int kind, const std::string& text) = 0;
    // Closes the progress window; does nothing when none shows.
    virtual void HideProgress() = 0;
    // A modal picker; the chosen row, or nullopt when the user cancelled.
    virtual std::optional<int> PickRow(const TPickRowRequest& request) = 0;
    // A modal prompt with masked input; the text entered, or nullopt when
    // cancelled. Implementations never log, show or keep the text.
    virtual std::optional<std::string> AskPassword(const std::string& caption, const std::string& prompt) = 0;
    // A modal prompt for one line of text, offering text; the text entered,
    // or nullopt when cancelled.
    virtual std::optional<std::string> AskText(const std::string& caption, const std::string& prompt,
                                               const std::string& text) = 0;
    // A modal choice; the answer, or nullopt when the user cancelled.
    virtual std::optional<TChoiceAnswer> AskChoice(const TChoiceRequest& request) = 0;
    // A context menu the user opened on control, where the pointer is; the
    // index of the item chosen, or nullopt when the menu was dismissed. A
    // disabled item is never chosen.
    virtual std::optional<int> PopupMenu(TControl& control, const std::vector<TMenuItem>& items) = 0;
    // Puts text on the system clipboard, for other programs to paste.
    virtual void SetClipboardText(const std::string& text) = 0;
    // A modal save-file dialog; the path chosen, or nullopt when cancelled.
    // It does not ask before an existing file is replaced: the platform does.
    virtual std::optional<std::string> AskSaveFileName(const TSaveFileRequest& request) = 0;
    // Screen->Cursor changed.
    virtual void CursorChanged(TCursor cursor) = 0;
    // Called while a blocking call waits on the user-interface thread:
    // repaint only, never take user input.
    virtual void PumpWhileWaiting() = 0;
    // The width in pixels at 96 dpi of text drawn in font, and the thickness
    // of a scroll bar. By default the platform's estimates
    // (DisplayMetrics.h); a renderer measures what it draws.
    virtual int TextWidth(const TFont& font, const std::string& text) const;
    virtual int ScrollBarSize() const;

    // A control changed; a renderer brings its widget in step. It may come
    // for a control still being built or not yet known to the renderer,
    // which then ignores it.
    virtual void ControlChanged(TControl& /*control*/, TControlChange /*what*/) {}
    // A control is being destroyed; a renderer drops its widget. Only the
    // address is still good.
    virtual void ControlDestroyed(TControl& /*control*/) {}
};
