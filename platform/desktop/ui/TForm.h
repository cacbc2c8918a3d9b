#pragma once
// A top-level window. The base of every form class; creatable through its
// class information so that a layout can describe a form of this class.
//
// A form has no frame in the model: its Width and Height are its client
// size (the renderer adds the window frame).
//
// User input reaches a form through DispatchKeyDown, DispatchKeyPress and
// DispatchClick. With KeyPreview, the form's OnKeyDown / OnKeyPress see a key
// first and may set it to 0; then it goes to the focused control; a Tab or
// Shift+Tab left unused moves the focus through the tab order. Ctrl+Tab and
// Ctrl+Shift+Tab move it too, out of a control that uses Tab itself (a grid
// with dgTabs): controls leave them unused. As on the
// desktop, a key that types a character comes as a key down and then as a
// key press of the character: printable characters, and Return (U'\r'),
// Escape (U'\x1b') and Backspace (U'\b'); other keys (Delete, arrows, Home,
// End, F-keys) only as key downs. Edit boxes do their editing on the key
// downs and type the printable key presses.
#include <cstdint>
#include <memory>

#include "Events.h"
#include "TBorderStyle.h"
#include "TFocusManager.h"
#include "TModalResult.h"
#include "TPosition.h"
#include "TWinControl.h"

class TForm : public TWinControl {
    PM_DECLARE_CLASSINFO
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    void SetClientWidth(int width) { SetWidth(width); }
    void SetClientHeight(int height) { SetHeight(height); }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position);
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool keyPreview) { keyPreview_ = keyPreview; }

    // The focused control, or while the form is hidden the one to focus
    // when it comes up. Setting it moves the focus (SetFocus rules);
    // nullptr forgets the focused control, running no events.
    TWinControl* ActiveControl() const { return focus_.Focused(); }
    void SetActiveControl(TWinControl* control);
    TFocusManager& FocusManager() { return focus_; }

    // Runs OnShow, then shows the form, focuses its active control and runs
    // the backend's modal loop until the form closes. Returns the modal
    // result (mrCancel when the form closed without one). Raises Exception
    // when the form is already shown.
    TModalResult ShowModal();
    // Runs OnShow and shows the form without a modal loop.
    void Show();
    // Hides without closing: no OnClose.
    void Hide();
    // Runs OnClose with caHide. caNone keeps the form open; caHide hides it
    // (it is never destroyed); caFree hides it and destroys it once no
    // handler of it runs; caMinimize keeps a non-modal form open. Closing a
    // modal form ends its modal loop, with mrCancel when no result was set.
    // A Close from within OnClose does nothing.
    void Close();
    bool Modal() const { return modal_; }
    TModalResult ModalResult() const { return modalResult_; }
    // On a modal form that is shown, a result other than mrNone closes it
    // (OnClose runs; caNone keeps it open and resets the result).
    void SetModalResult(TModalResult result);

    // User input (see above). Exceptions from handlers reach the caller.
    void DispatchKeyDown(std::uint16_t key, TShiftState shift = {});
    void DispatchKeyPress(char32_t key);
    // A click on control: moves the focus there when it takes the focus on
    // a click and can take it, then runs its UserClick.
    void DispatchClick(TControl& control);

    // Runs OnCreate; the application's form creation calls it once the
    // layouts are read.
    void DoCreate();

    bool TakesFocusOnClick() const override { return false; }

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TCloseEvent OnClose;

private:
    friend class TFocusManager;

    TFocusManager focus_{*this};
    TBorderStyle borderStyle_ = bsSizeable;
    TPosition position_ = poDesigned;
    bool keyPreview_ = false;
    bool modal_ = false;
    bool closing_ = false;
    TModalResult modalResult_ = mrNone;
};
