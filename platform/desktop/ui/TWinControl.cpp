/*
 * Keeps a container's children in two lists, one in insertion order for alignment and one of the
 * focusable children for the tab order, and places the aligned ones. InsertControl and
 * RemoveControl change both lists and end in ChildChanged, which decides whether Realign must run
 * and whether the change is passed on. Focus questions and requests go to the focus manager of the
 * form the control lies on. Keys reach the event handler first and the control's own handling
 * second.
 */
#include "TWinControl.h"

#include <algorithm>

#include "ComponentName.h"
#include "TForm.h"
#include "component/TClassInfoBuilder.h"
#include "core/Exceptions.h"

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
    // Leave the parent first, while the children still tell where the focus is.
    SetParent(nullptr);
    // The children belong to their owner, which may destroy them later.
    for (TControl* child : controls_) child->parent_ = nullptr;
}

// Walks up the parents from control, so nesting of any depth is found; a null control gives false.
bool TWinControl::ContainsControl(const TControl* control) const {
    for (const TControl* c = control; c; c = c->Parent())
        if (c == this) return true;
    return false;
}

int TWinControl::TabOrder() const {
    // Without a parent there is no list to have a position in, so the number kept for
    // InsertControl is returned.
    if (!Parent()) return pendingTabOrder_;
    const auto& list = Parent()->tabList_;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int tabOrder) {
    if (!Parent()) {
        pendingTabOrder_ = tabOrder;
        return;
    }
    auto& list = Parent()->tabList_;
    list.erase(std::find(list.begin(), list.end(), this));
    // The control is already out of the list here, so positions count the siblings only. With A,
    // B, C, moving A to 1 leaves B, C and gives B, A, C. A negative order, or one past the end,
    // puts it last.
    std::size_t at = std::clamp<std::size_t>(tabOrder < 0 ? list.size() : tabOrder, 0, list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
    Parent()->ChildChanged(*this, TControlChange::Children);
}

void TWinControl::SetTabStop(bool tabStop) {
    if (tabStop == tabStop_) return;
    tabStop_ = tabStop;
    Notify(TControlChange::Children);
}

bool TWinControl::CanFocus() const {
    TForm* form = ParentForm();
    return form && form->Visible() && Usable();
}

bool TWinControl::Focused() const {
    TForm* form = ParentForm();
    return form && form->FocusManager().Focused() == this;
}

void TWinControl::SetFocus() {
    TForm* form = ParentForm();
    // Only the missing form is refused here; the focus manager decides the rest.
    if (!form) throw Exception("Cannot focus " + NameOf(*this) + ": it lies on no form");
    form->FocusManager().SetFocus(*this);
}

TRect TWinControl::AlignRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }

void TWinControl::Realign() {
    // Placing an aligned child can lead back here through ChildChanged. The nested call is
    // dropped, since the pass under way places the children anyway.
    if (aligning_) return;
    aligning_ = true;
    // Clears the flag even when a SetBounds throws; otherwise the container would never align
    // again.
    struct TGuard {
        bool& flag;
        ~TGuard() { flag = false; }
    } guard{aligning_};

    // The room still free; each pass cuts its strip off it, so the order of the passes decides who
    // gets the corners. In a 200 by 100 area, an alTop child 20 high takes the full width, an
    // alLeft child 50 wide then gets a height of 80, and alClient is left with 150 by 80 at (50,
    // 20).
    TRect r = AlignRect();
    auto aligned = [&](TAlign align) {
        std::vector<TControl*> list;
        for (TControl* c : controls_)
            if (c->Visible() && c->Align() == align) list.push_back(c);
        return list;
    };
    for (TControl* c : aligned(alTop)) {
        c->SetBounds(r.Left, r.Top, r.Width(), c->Height());
        // The height is read again after SetBounds, so the room cut off is what the child really
        // takes.
        r.Top += c->Height();
    }
    for (TControl* c : aligned(alBottom)) {
        c->SetBounds(r.Left, r.Bottom - c->Height(), r.Width(), c->Height());
        r.Bottom -= c->Height();
    }
    for (TControl* c : aligned(alLeft)) {
        c->SetBounds(r.Left, r.Top, c->Width(), r.Height());
        r.Left += c->Width();
    }
    for (TControl* c : aligned(alRight)) {
        c->SetBounds(r.Right - c->Width(), r.Top, c->Width(), r.Height());
        r.Right -= c->Width();
    }
    // The rest is not divided: several alClient children get the same rectangle and overlap.
    for (TControl* c : aligned(alClient)) c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TWinControl::KeyDown(std::uint16_t& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(this, key, shift);
    // The handler works on the same variable, so a key it replaced, not only one it set to 0, is
    // what the control's own handling sees.
    if (key != 0) HandleKeyDown(key, shift);
}

void TWinControl::KeyPress(char32_t& key) {
    if (OnKeyPress) OnKeyPress(this, key);
    if (key != 0) HandleKeyPress(key);
}

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

void TWinControl::HandleKeyDown(std::uint16_t&, TShiftState) {}
void TWinControl::HandleKeyPress(char32_t&) {}

void TWinControl::ParentPropertiesChanged() {
    TControl::ParentPropertiesChanged();
    // Reaches nested containers too, as their override repeats this for their own children.
    for (TControl* child : controls_) child->ParentPropertiesChanged();
}

void TWinControl::InsertControl(TControl& control) {
    controls_.push_back(&control);
    if (auto* win = dynamic_cast<TWinControl*>(&control)) {
        tabList_.push_back(win);
        // A tab order set before there was a parent is applied now. The control must already be in
        // tabList_ and have this parent, because SetTabOrder takes it out of the parent's list
        // first.
        if (win->pendingTabOrder_ >= 0) {
            int order = win->pendingTabOrder_;
            win->pendingTabOrder_ = -1;
            win->SetTabOrder(order);
        }
    }
    ChildChanged(control, TControlChange::Children);
}

void TWinControl::RemoveControl(TControl& control) {
    // The focus manager hears of the removal while the control is still in both lists.
    if (TForm* form = ParentForm()) form->FocusManager().ControlRemoved(control);
    controls_.erase(std::remove(controls_.begin(), controls_.end(), &control), controls_.end());
    // A control that is not a TWinControl has no entry here, and nothing is erased.
    tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), &control), tabList_.end());
    ChildChanged(control, TControlChange::Children);
}

void TWinControl::ChildChanged(TControl& child, TControlChange what) {
    // A child with alNone takes no room from the others, so moving or hiding it needs no new
    // layout. A change of the children always does, as a removed control may have left a gap.
    bool placesOthers = child.Align() != alNone || what == TControlChange::Children;
    if ((what == TControlChange::Bounds || what == TControlChange::Visibility || what == TControlChange::Children) &&
        placesOthers)
        Realign();
    if (what == TControlChange::Children) Notify(TControlChange::Children);
}

const TClassInfo& TWinControl::StaticClassInfo() {
    // Built on the first call, with the base class's info obtained before it, so the chain does
    // not depend on the order in which static objects are initialised.
    static const TClassInfo info = TClassInfoBuilder<TWinControl>("TWinControl", &TControl::StaticClassInfo())
                                       .Property("TabOrder", &TWinControl::SetTabOrder)
                                       .Property("TabStop", &TWinControl::SetTabStop)
                                       .Event("OnEnter", &TWinControl::OnEnter)
                                       .Event("OnExit", &TWinControl::OnExit)
                                       .Event("OnKeyDown", &TWinControl::OnKeyDown)
                                       .Event("OnKeyPress", &TWinControl::OnKeyPress)
                                       .Build();
    return info;
}
