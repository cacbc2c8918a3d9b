#pragma once
// Carries every focus move of one form, by code (SetFocus) or by the user
// (Tab, Shift+Tab, a click).
//
// Leaving C for D runs C's OnExit, then the OnExit of each container of C
// that does not contain D, innermost first. Then the OnEnter of each
// container of D that did not contain C, outermost first, and D's OnEnter.
// - A SetFocus made while the exit handlers run is a redirect: it places
//   the focus (running no exit handlers of its own) and ends the move; the
//   later exit handlers of the move do not run. The redirected target then
//   gets its enter events, unless the focus was put back on C.
// - An exception from an exit handler ends the move: the focus stays on C,
//   or where the handler put it before raising, and the exception goes to
//   the caller of the move.
// - An enter handler that moves the focus starts a move of its own; the
//   enter handlers still due for the first one do not run.
// While the form is not shown, moves only mark the control to focus when it
// comes up, running no events.
#include <vector>

class TControl;
class TForm;
class TWinControl;

class TFocusManager {
public:
    explicit TFocusManager(TForm& form) : form_(form) {}
    TFocusManager(const TFocusManager&) = delete;
    TFocusManager& operator=(const TFocusManager&) = delete;

    TWinControl* Focused() const { return focused_; }
    // The move described above. Raises Exception when target is not on this
    // form or cannot take the focus.
    void SetFocus(TWinControl& target);
    // Tab (forward) or Shift+Tab: the next control of TabSequence after the
    // focused one, wrapping around. Does nothing without a candidate.
    void SelectNext(bool forward);
    // The controls Tab visits, in order: depth-first over the containers by
    // tab order, those with TabStop that can take the focus.
    std::vector<TWinControl*> TabSequence() const;
    // True while the exit handlers of a move run.
    bool Moving() const { return exiting_; }

    // The form came up: focuses the control marked (when it still can take
    // the focus) or the first of the tab sequence, running its enter events.
    void FormShown();
    // control (or a control inside it) is being destroyed or taken off the
    // form: forget it.
    void ControlRemoved(TControl& control);

private:
    void Move(TWinControl* from, TWinControl& target);
    void Enter(TWinControl* from, TWinControl& target);
    void Place(TWinControl* control);
    void Check(TWinControl& target) const;
    friend class TForm;
    void Forget() { Place(nullptr); }

    TForm& form_;
    TWinControl* focused_ = nullptr;
    bool exiting_ = false;
    bool redirected_ = false;
};
