/*
 * Runs a form's life on screen and routes the user's input into it. Show and ShowModal run OnShow,
 * make the form visible and then let the focus manager place the focus. Close lets OnClose choose
 * the action, then hides the form unless that action keeps it up. While a form is modal, setting a
 * result closes it, and ShowModal returns that result.
 */
#include "TForm.h"

#include "ComponentName.h"
#include "KeyCodes.h"
#include "LayoutProperties.h"
#include "TApplication.h"
#include "component/TClassInfoBuilder.h"
#include "core/Exceptions.h"

namespace {

// Clears the flag on leaving the scope, also by an exception; if closing_ stayed set, every later
// Close would return at once.
struct TFlagGuard {
    bool& flag;
    ~TFlagGuard() { flag = false; }
};

}  // namespace

TForm::TForm(TComponent* owner) : TWinControl(owner) {
    SetVisible(false);
    SetBounds(0, 0, 320, 240);
}

TForm::~TForm() { Application->FormDestroying(*this); }

void TForm::SetBorderStyle(TBorderStyle style) {
    if (style == borderStyle_) return;
    borderStyle_ = style;
    Changed(TControlChange::Appearance);
}

void TForm::SetPosition(TPosition position) {
    if (position == position_) return;
    position_ = position;
    Changed(TControlChange::Bounds);
}

void TForm::SetActiveControl(TWinControl* control) {
    if (control)
        focus_.SetFocus(*control);
    else
        focus_.Forget();
}

TModalResult TForm::ShowModal() {
    if (Visible()) throw Exception("Cannot show " + NameOf(*this) + " modally: it is already shown");
    TUserInterfaceBackend& backend = Application->Backend();
    modalResult_ = mrNone;
    // modal_ is still false here, so a result set in OnShow is kept without a Close: after
    // mrCancel the form comes up, RunModal is skipped and mrCancel is returned.
    if (OnShow) OnShow(this);
    {
        modal_ = true;
        struct TModalGuard {
            TForm& form;
            // Also runs when a handler or the backend throws. It hides by SetVisible, so OnHide
            // does not run from here.
            ~TModalGuard() {
                form.modal_ = false;
                form.SetVisible(false);
            }
        } guard{*this};
        SetVisible(true);
        focus_.FormShown();
        if (Visible() && modalResult_ == mrNone) backend.RunModal(*this);
    }
    // Hide called during the modal run leaves mrNone, which the caller gets as mrCancel. The local
    // copy is needed because DestroyReleased may destroy this form.
    TModalResult result = modalResult_ == mrNone ? mrCancel : modalResult_;
    // A form closed with caFree may go now; this one included.
    Application->DestroyReleased();
    return result;
}

void TForm::Show() {
    if (Visible()) return;
    if (OnShow) OnShow(this);
    SetVisible(true);
    focus_.FormShown();
}

void TForm::Hide() {
    if (!Visible()) return;
    SetVisible(false);
    if (OnHide) OnHide(this);
}

void TForm::Close() {
    if (closing_) return;
    TCloseAction action = caHide;
    {
        closing_ = true;
        TFlagGuard guard{closing_};
        if (OnClose) OnClose(this, action);
    }
    // A refused close also drops the modal result, so that it cannot be returned later.
    if (action == caNone) {
        if (modal_) modalResult_ = mrNone;
        return;
    }
    if (modal_ && modalResult_ == mrNone) modalResult_ = mrCancel;
    // On caMinimize only a form that is not modal stays visible; a modal one is hidden as with
    // caHide.
    if (action == caMinimize && !modal_) return;
    Hide();
    if (action == caFree) Application->Release(*this);
}

void TForm::SetModalResult(TModalResult result) {
    modalResult_ = result;
    // While OnClose runs, a result is only stored, since Close is already under way.
    if (modal_ && result != mrNone && Visible() && !closing_) Close();
}

void TForm::DispatchKeyDown(std::uint16_t key, TShiftState shift) {
    // With KeyPreview the form sees the key before the focused control and can swallow it by
    // setting it to 0; without it, the form's handler runs only when no control has the focus.
    if (keyPreview_ && OnKeyDown) {
        OnKeyDown(this, key, shift);
        if (key == 0) return;
    }
    if (TWinControl* focused = focus_.Focused(); focused && focused != this)
        focused->KeyDown(key, shift);
    else if (!keyPreview_ && OnKeyDown)
        OnKeyDown(this, key, shift);
    // Comes last, so an OnKeyDown that zeroes Tab keeps the focus where it is.
    if (key == VK_TAB && !shift.Contains(ssAlt)) focus_.SelectNext(!shift.Contains(ssShift));
}

void TForm::DispatchKeyPress(char32_t key) {
    if (keyPreview_ && OnKeyPress) {
        OnKeyPress(this, key);
        if (key == 0) return;
    }
    if (TWinControl* focused = focus_.Focused(); focused && focused != this)
        focused->KeyPress(key);
    else if (!keyPreview_ && OnKeyPress)
        OnKeyPress(this, key);
}

void TForm::DispatchClick(TControl& control) {
    if (control.ParentForm() != this)
        throw Exception("Cannot click " + NameOf(control) + ": it does not lie on " + NameOf(*this));
    if (!control.Usable()) return;
    auto* target = dynamic_cast<TWinControl*>(&control);
    if (target && target->TakesFocusOnClick()) {
        focus_.SetFocus(*target);
        // An exit handler sent the focus elsewhere: the click ends there.
        if (focus_.Focused() != target) return;
    }
    control.UserClick();
}

void TForm::DoCreate() {
    if (OnCreate) OnCreate(this);
}

const TClassInfo& TForm::StaticClassInfo() {
    // Built on the first call, so the registration below does not depend on the order in which
    // files initialize their statics.
    static const TClassInfo info = [] {
        TClassInfoBuilder<TForm> b("TForm", &TWinControl::StaticClassInfo());
        b.Creatable();
        AddCaptionProperty(b);
        b.Property("ClientWidth", &TForm::SetClientWidth)
            .Property("ClientHeight", &TForm::SetClientHeight)
            .Property("BorderStyle", &TForm::SetBorderStyle)
            .Property("Position", &TForm::SetPosition)
            .Property("KeyPreview", &TForm::SetKeyPreview)
            .Reference("ActiveControl", &TForm::SetActiveControl)
            .Event("OnCreate", &TForm::OnCreate)
            .Event("OnShow", &TForm::OnShow)
            .Event("OnHide", &TForm::OnHide)
            .Event("OnClose", &TForm::OnClose);
        return b.Build();
    }();
    return info;
}

static TClassRegistration registration(TForm::StaticClassInfo());
