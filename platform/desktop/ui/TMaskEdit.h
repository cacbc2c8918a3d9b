#pragma once
// An edit box with an optional edit mask.
//
// Text rules:
// - OnChange runs whenever Text changes, typed by the user or set by code,
//   and never when the new text equals the one held.
// - Without a mask any text is taken; MaxLength limits what the user types,
//   counted in characters (0: no limit).
// - With a mask (see TEditMask) the user can put into each position only
//   what the mask allows; typing overwrites, Backspace and Delete blank
//   positions out. MaxLength follows the mask: the length of its edit text.
//   Text drops literals when the mask says so and the blanks on the right:
//   "99;0; " gives "" for an empty box, "1" for a 1 in the first position,
//   " 1" for a 1 in the second, "12" for both.
// - SetText by code is never refused. A text that fits the mask is shown in
//   its positions; one that does not (too long, a letter for a digit) is
//   kept and shown exactly as set, and Text returns it unchanged. The
//   user's next edit starts from the text placed position by position into
//   the mask (characters past the last position are dropped), so from then
//   on the box holds what the mask allows where the user typed.
// - With a mask that has required positions, leaving the box after the user
//   changed it while a required position is unfilled raises EEditError and
//   the focus stays.
//
// Positions (SelStart, SelLength) count characters of EditText.
#include <string>

#include "Events.h"
#include "TBorderStyle.h"
#include "TEditMask.h"
#include "TWinControl.h"
#include "core/Exceptions.h"

// The text of a mask edit box does not satisfy its mask.
class EEditError : public Exception {
public:
    using Exception::Exception;
};

class TMaskEdit : public TWinControl {
    PM_DECLARE_CLASSINFO
public:
    explicit TMaskEdit(TComponent* owner);

    std::string Text() const { return text_; }
    void SetText(std::string text);
    // What the box shows: with a mask, every position, unfilled ones as the
    // mask's blank (unless the text does not fit the mask, see above).
    std::string EditText() const;

    const std::string& EditMask() const { return mask_.Text(); }
    // Raises Exception for a malformed mask. Keeps the text.
    void SetEditMask(const std::string& mask);
    int MaxLength() const;
    void SetMaxLength(int maxLength);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool autoSelect);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);
    // Set by the user's edits, cleared when code sets the text.
    bool Modified() const { return modified_; }

    int SelStart() const;
    int SelLength() const;
    // Places the caret (clamped to the text); clears the selection.
    void SetSelStart(int start);
    // Selects length characters from SelStart (clamped).
    void SetSelLength(int length);
    void SelectAll();
    std::string SelText() const;

    // The user's editing operations (the renderer and the scripted user call
    // them; keys reach them through KeyDown and KeyPress). Each returns
    // whether it was accepted; ReadOnly refuses every edit.
    bool TypeChar(char32_t ch);
    bool Backspace();
    bool DeleteForward();
    // Types text as one edit: characters the mask refuses are skipped, a
    // literal of the mask at its place is stepped over, control characters
    // are dropped.
    bool PasteText(std::string_view text);
    void CaretLeft(bool extend = false);
    void CaretRight(bool extend = false);
    void CaretHome(bool extend = false);
    void CaretEnd(bool extend = false);

    TNotifyEvent OnChange;

    void DoEnter() override;
    void DoExit() override;

protected:
    // Back, Delete, Left, Right, Home, End (with Shift: select), Ctrl+A.
    void HandleKeyDown(std::uint16_t& key, TShiftState shift) override;
    // Printable characters are typed; the key is used even when refused.
    void HandleKeyPress(char32_t& key) override;

private:
    // Erases the selection, or else the character before the caret
    // (backward) or at it: blanks that position of a masked box, removes it
    // from a plain one. False when there is nothing to erase.
    bool Erase(bool backward);
    // The mask's buffer of the text held.
    std::u32string Buffer() const;
    // Takes the text of an edit with the caret at caret; runs OnChange
    // when the text differs.
    void Apply(std::u32string_view text, int caret, bool byUser);
    // Unfills the selected positions of buffer (mask) or removes the
    // selected characters (no mask).
    void ClearSelection(std::u32string& content) const;
    void PlaceCaret(int caret, bool extend);
    int EditLength() const;

    std::string text_;
    TEditMask mask_;
    int maxLength_ = 0;
    bool readOnly_ = false;
    bool autoSelect_ = true;
    bool modified_ = false;
    TBorderStyle borderStyle_ = bsSingle;
    int anchor_ = 0;
    int caret_ = 0;
};
