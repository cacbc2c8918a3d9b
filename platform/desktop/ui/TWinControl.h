#pragma once
// A control that can hold other controls and can take the focus: the
// children, their alignment, the tab order and the focus events.
//
// Focus moves are carried by the form's TFocusManager; SetFocus asks it.
#include <cstdint>
#include <vector>

#include "Events.h"
#include "TControl.h"
#include "TShiftState.h"

class TWinControl : public TControl {
    PM_DECLARE_CLASSINFO
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    // Children in the order they were put in.
    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const { return controls_.at(index); }
    // True for this control itself and for any control nested in it.
    bool ContainsControl(const TControl* control) const;

    // The position among the parent's focusable children; setting it moves
    // the control there and renumbers its siblings (a value past the end
    // puts it last). -1 while it has no parent.
    int TabOrder() const;
    void SetTabOrder(int tabOrder);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool tabStop);
    // The focusable children (TWinControls) in tab order.
    const std::vector<TWinControl*>& TabList() const { return tabList_; }

    // Usable, and on a form that is shown.
    bool CanFocus() const;
    bool Focused() const;
    // Moves the focus here through the form's focus manager (exit and enter
    // events run). Raises Exception when the control is invisible, disabled
    // or on no form. On a form that is not shown it only marks the control
    // to be focused when the form comes up.
    void SetFocus();
    // Whether a click of the user moves the focus here. Containers (panels,
    // group and scroll boxes, forms) do not take the focus on a click.
    virtual bool TakesFocusOnClick() const { return true; }

    // The client area, where children are placed and aligned, in the
    // children's coordinates: the whole control less its bevels and borders.
    virtual TRect AlignRect() const;
    // The width of the border drawn outside the client area (a sunken
    // edge); children's coordinates start inside it.
    virtual int FrameWidth() const { return 0; }
    int ClientWidth() const { return Width() - 2 * FrameWidth(); }
    int ClientHeight() const { return Height() - 2 * FrameWidth(); }
    // Places the aligned children: alTop ones stack from the top, then
    // alBottom ones from the bottom, alLeft from the left, alRight from the
    // right, each kind in the order the children were put in (the order of
    // the layout text); alClient takes what is left. Invisible children take
    // no room.
    void Realign();

    // A key for this control while it has the focus: its OnKeyDown sees it
    // first and may set it to 0; otherwise the control's own handling runs,
    // which sets it to 0 when it used the key.
    void KeyDown(std::uint16_t& key, TShiftState shift);
    // A typed character (see TForm for which keys give one).
    void KeyPress(char32_t& key);

    // Run by the focus manager.
    virtual void DoEnter();
    virtual void DoExit();

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;

protected:
    virtual void HandleKeyDown(std::uint16_t& key, TShiftState shift);
    virtual void HandleKeyPress(char32_t& key);
    void ParentPropertiesChanged() override;
    void Resized() override { Realign(); }

private:
    friend class TControl;
    void InsertControl(TControl& control);
    void RemoveControl(TControl& control);
    void ChildChanged(TControl& child, TControlChange what);

    std::vector<TControl*> controls_;
    std::vector<TWinControl*> tabList_;
    bool tabStop_ = false;
    int pendingTabOrder_ = -1;  // set before the control had a parent
    bool aligning_ = false;
};
