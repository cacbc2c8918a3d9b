/*
 * Holds one UTF-8 string and edits it as characters, with or without a mask. A user edit works on
 * a UTF-32 copy of the text (with a mask, on the mask's buffer, indexed by position), clears the
 * selection there and hands the result to Apply, which stores it, moves the caret and runs
 * OnChange. A refused edit returns before Apply, so text and selection stay as they were. anchor_
 * and caret_ are the two ends of the selection, kept within the length of EditText; ClearSelection
 * reads them, so they must not move before Apply.
 */
#include "TMaskEdit.h"

#include <algorithm>

#include "ComponentName.h"
#include "ControlBorderStyle.h"
#include "KeyCodes.h"
#include "component/TClassInfoBuilder.h"
#include "core/Utf8.h"
#include "ui/DesktopMessages.h"

namespace {

// Keeps Return, Escape and Backspace, which also arrive as key presses, and pasted tabs and line
// breaks out of the text.
bool IsControl(char32_t ch) { return ch < 0x20 || ch == 0x7F; }

}  // namespace

TMaskEdit::TMaskEdit(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 121, 21);
    SetDefaultColor(clWindow);
    SetTabStop(true);
}

// Resets Modified and the caret even when the text is the same. OnChange comes last, so that a
// handler finds the new state complete and may set the text again.
void TMaskEdit::SetText(std::string text) {
    modified_ = false;
    bool changed = text != text_;
    text_ = std::move(text);
    anchor_ = caret_ = 0;
    Notify(TControlChange::Text);
    if (changed && OnChange) OnChange(this);
}

std::string TMaskEdit::EditText() const {
    if (mask_.Empty()) return text_;
    std::u32string text = Utf8::ToUtf32(text_);
    if (!mask_.Fits(text)) return text_;
    return Utf8::FromUtf32(mask_.Display(mask_.BufferOf(text)));
}

void TMaskEdit::SetEditMask(const std::string& mask) {
    // The new mask is built before the old one is replaced: a malformed mask raises here and
    // leaves the box unchanged.
    mask_ = TEditMask(mask);
    // The length shown may have shrunk with the new mask; this brings both ends of the selection
    // back into range.
    PlaceCaret(caret_, true);
    Changed(TControlChange::Appearance);
}

// The limit set by SetMaxLength is kept while a mask is in force and counts again once the mask is
// empty.
int TMaskEdit::MaxLength() const { return mask_.Empty() ? maxLength_ : mask_.Length(); }

void TMaskEdit::SetMaxLength(int maxLength) {
    if (maxLength < 0)
        throw Exception("MaxLength of " + NameOf(*this) + " cannot be negative: " + std::to_string(maxLength));
    maxLength_ = maxLength;
}

void TMaskEdit::SetReadOnly(bool readOnly) {
    if (readOnly == readOnly_) return;
    readOnly_ = readOnly;
    Changed(TControlChange::Appearance);
}

void TMaskEdit::SetAutoSelect(bool autoSelect) { autoSelect_ = autoSelect; }

void TMaskEdit::SetBorderStyle(TBorderStyle style) {
    CheckControlBorderStyle(*this, style);
    if (style == borderStyle_) return;
    borderStyle_ = style;
    Changed(TControlChange::Appearance);
}

int TMaskEdit::SelStart() const { return std::min(anchor_, caret_); }

int TMaskEdit::SelLength() const { return std::abs(caret_ - anchor_); }

void TMaskEdit::SetSelStart(int start) { PlaceCaret(start, false); }

void TMaskEdit::SetSelLength(int length) {
    int start = SelStart();
    // The selection may have been made leftwards: with the anchor at 5 and the caret at 2, a
    // length of 2 must give anchor 2 and caret 4.
    anchor_ = start;
    PlaceCaret(start + std::max(length, 0), true);
}

void TMaskEdit::SelectAll() {
    anchor_ = 0;
    PlaceCaret(EditLength(), true);
}

std::string TMaskEdit::SelText() const {
    std::u32string shown = Utf8::ToUtf32(EditText());
    return Utf8::FromUtf32(shown.substr(static_cast<std::size_t>(SelStart()), static_cast<std::size_t>(SelLength())));
}

bool TMaskEdit::TypeChar(char32_t ch) {
    if (readOnly_ || IsControl(ch)) return false;
    if (mask_.Empty()) {
        std::u32string content = Utf8::ToUtf32(text_);
        int start = SelStart();
        // Typing replaces the selection, so only the characters outside it count: with MaxLength
        // 5, "hello" with two characters selected keeps 3 and takes one more.
        std::size_t kept = content.size() - static_cast<std::size_t>(SelLength());
        if (maxLength_ > 0 && kept + 1 > static_cast<std::size_t>(maxLength_)) return false;
        ClearSelection(content);
        content.insert(content.begin() + start, ch);
        Apply(content, start + 1, true);
        return true;
    }
    // Typing on a literal goes to the next editable position. The character is checked before the
    // selection is cleared, so a refused one costs the user nothing.
    int position = mask_.NextEditable(SelStart());
    if (position >= mask_.Length() || !mask_.Accepts(position, ch)) return false;
    std::u32string buffer = Buffer();
    ClearSelection(buffer);
    buffer[static_cast<std::size_t>(position)] = mask_.Convert(position, ch);
    Apply(mask_.TextOf(buffer), mask_.NextEditable(position + 1), true);
    return true;
}

bool TMaskEdit::Backspace() { return Erase(true); }

bool TMaskEdit::DeleteForward() { return Erase(false); }

// In plain "abc" with the caret at 2, Backspace removes position 1 and leaves the caret at 1;
// Delete removes position 2 and the caret stays. With a mask nothing shifts: the position is only
// unfilled, and Backspace moves the caret onto it.
bool TMaskEdit::Erase(bool backward) {
    if (readOnly_) return false;
    bool masked = !mask_.Empty();
    std::u32string content = masked ? Buffer() : Utf8::ToUtf32(text_);
    int caret = SelStart();
    if (SelLength() > 0) {
        ClearSelection(content);
    } else if (masked) {
        int position = backward ? mask_.PreviousEditable(caret_ - 1) : mask_.NextEditable(caret);
        if (position < 0 || position >= mask_.Length()) return false;
        content[static_cast<std::size_t>(position)] = TEditMask::Unfilled;
        if (backward) caret = position;
    } else {
        int position = backward ? caret - 1 : caret;
        if (position < 0 || position >= static_cast<int>(content.size())) return false;
        content.erase(static_cast<std::size_t>(position), 1);
        caret = position;
    }
    Apply(masked ? mask_.TextOf(content) : content, caret, true);
    return true;
}

bool TMaskEdit::PasteText(std::string_view text) {
    if (readOnly_) return false;
    std::u32string pasted = Utf8::ToUtf32(text);
    std::erase_if(pasted, IsControl);
    if (pasted.empty()) return false;
    int start = SelStart();
    if (mask_.Empty()) {
        std::u32string content = Utf8::ToUtf32(text_);
        ClearSelection(content);
        // The room is counted after the selection is gone: with MaxLength 5, "hello" with "lo"
        // selected has room for 2, so pasting "abc" gives "helab".
        if (maxLength_ > 0) {
            std::size_t room = content.size() < static_cast<std::size_t>(maxLength_)
                                   ? static_cast<std::size_t>(maxLength_) - content.size()
                                   : 0;
            if (pasted.size() > room) pasted.resize(room);
        }
        // When nothing fits, the selection was cleared only in the local copy, so the box still
        // holds it.
        if (pasted.empty()) return false;
        content.insert(static_cast<std::size_t>(start), pasted);
        Apply(content, start + static_cast<int>(pasted.size()), true);
        return true;
    }
    std::u32string buffer = Buffer();
    ClearSelection(buffer);
    int position = start;
    for (char32_t ch : pasted) {
        // With digits at 0, 1, 3 and 4 and a literal '-' at 2, both "12-34" and "1234" fill the
        // box: the '-' is stepped over here, while a '3' arriving at 2 moves on to 3 below.
        if (position < mask_.Length() && mask_.IsLiteral(position) &&
            buffer[static_cast<std::size_t>(position)] == ch) {
            ++position;
            continue;
        }
        position = mask_.NextEditable(position);
        if (position >= mask_.Length()) break;
        // A refused character is dropped without using up the position, which the next character
        // then tries.
        if (!mask_.Accepts(position, ch)) continue;
        buffer[static_cast<std::size_t>(position)] = mask_.Convert(position, ch);
        ++position;
    }
    Apply(mask_.TextOf(buffer), mask_.NextEditable(position), true);
    return true;
}

// Without extending, a selection collapses to its left end and the caret moves no further. With no
// editable position to the left, the caret stays.
void TMaskEdit::CaretLeft(bool extend) {
    if (!extend && SelLength() > 0) return PlaceCaret(SelStart(), false);
    int target = mask_.Empty() ? caret_ - 1 : mask_.PreviousEditable(caret_ - 1);
    PlaceCaret(target < 0 ? caret_ : target, extend);
}

// Steps over literals: from 1, with a literal at 2, the caret goes to 3. PlaceCaret stops it at
// the end.
void TMaskEdit::CaretRight(bool extend) {
    if (!extend && SelLength() > 0) return PlaceCaret(SelStart() + SelLength(), false);
    PlaceCaret(mask_.Empty() ? caret_ + 1 : mask_.NextEditable(caret_ + 1), extend);
}

void TMaskEdit::CaretHome(bool extend) { PlaceCaret(mask_.Empty() ? 0 : mask_.NextEditable(0), extend); }

void TMaskEdit::CaretEnd(bool extend) { PlaceCaret(EditLength(), extend); }

void TMaskEdit::DoEnter() {
    if (autoSelect_) SelectAll();
    TWinControl::DoEnter();
}

void TMaskEdit::DoExit() {
    // Only the user's edits are checked, so an incomplete text set by code never holds the focus.
    // Raising before the inherited DoExit keeps that from running. Positions count from 0, the
    // message from 1.
    if (!mask_.Empty() && modified_) {
        int missing = mask_.FirstMissing(Buffer());
        if (missing >= 0)
            throw EEditError(Message<TDesktopText::MaskIncomplete>(NameOf(*this), std::to_string(missing + 1),
                                                                   mask_.Text()));
    }
    TWinControl::DoExit();
}

// A key acted on is set to 0 even when the edit was refused, as in a read-only box. Others, such
// as Tab or a plain A, are left for the form and the key press.
void TMaskEdit::HandleKeyDown(std::uint16_t& key, TShiftState shift) {
    bool extend = shift.Contains(ssShift);
    switch (key) {
        case VK_BACK: Backspace(); break;
        case VK_DELETE: DeleteForward(); break;
        case VK_LEFT: CaretLeft(extend); break;
        case VK_RIGHT: CaretRight(extend); break;
        case VK_HOME: CaretHome(extend); break;
        case VK_END: CaretEnd(extend); break;
        case 'A':
            if (!shift.Contains(ssCtrl)) return;
            SelectAll();
            break;
        default: return;
    }
    key = 0;
}

void TMaskEdit::HandleKeyPress(char32_t& key) {
    // Backspace was already handled as a key down; its key press must not edit again.
    if (IsControl(key)) return;
    TypeChar(key);
    key = 0;
}

std::u32string TMaskEdit::Buffer() const { return mask_.BufferOf(Utf8::ToUtf32(text_)); }

// Stores the text before clamping the caret, because EditLength depends on it, and sets modified_
// before OnChange so that a handler can read it. An edit that gives the same text still moves the
// caret but runs no OnChange.
void TMaskEdit::Apply(std::u32string_view text, int caret, bool byUser) {
    std::string newText = Utf8::FromUtf32(text);
    bool changed = newText != text_;
    text_ = std::move(newText);
    if (byUser && changed) modified_ = true;
    anchor_ = caret_ = std::clamp(caret, 0, EditLength());
    Notify(TControlChange::Text);
    if (changed && OnChange) OnChange(this);
}

void TMaskEdit::ClearSelection(std::u32string& content) const {
    auto start = static_cast<std::size_t>(SelStart());
    auto length = static_cast<std::size_t>(SelLength());
    if (mask_.Empty()) {
        // Erasing from beyond the end would throw, hence the limit on start.
        content.erase(std::min(start, content.size()), length);
        return;
    }
    // Literals stay in place. The selection can reach past the buffer when the text shown does not
    // fit the mask, so the buffer's size also ends the loop.
    for (std::size_t p = start; p < start + length && p < content.size(); ++p)
        if (!mask_.IsLiteral(static_cast<int>(p))) content[p] = TEditMask::Unfilled;
}

void TMaskEdit::PlaceCaret(int caret, bool extend) {
    caret_ = std::clamp(caret, 0, EditLength());
    if (!extend) anchor_ = caret_;
    anchor_ = std::clamp(anchor_, 0, EditLength());
    Notify(TControlChange::Text);
}

// Counts characters, not bytes, of what is shown: with mask "99;0; " the text "1" is shown with a
// blank after it and has length 2.
int TMaskEdit::EditLength() const { return static_cast<int>(Utf8::ToUtf32(EditText()).size()); }

const TClassInfo& TMaskEdit::StaticClassInfo() {
    static const TClassInfo info = TClassInfoBuilder<TMaskEdit>("TMaskEdit", &TWinControl::StaticClassInfo())
                                       .Creatable()
                                       .Property("Text", &TMaskEdit::SetText)
                                       .Property("EditMask", &TMaskEdit::SetEditMask)
                                       .Property("MaxLength", &TMaskEdit::SetMaxLength)
                                       .Property("ReadOnly", &TMaskEdit::SetReadOnly)
                                       .Property("AutoSelect", &TMaskEdit::SetAutoSelect)
                                       .Property("BorderStyle", &TMaskEdit::SetBorderStyle)
                                       .Event("OnChange", &TMaskEdit::OnChange)
                                       .Build();
    return info;
}

static TClassRegistration registration(TMaskEdit::StaticClassInfo());
