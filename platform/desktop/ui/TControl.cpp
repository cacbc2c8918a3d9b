/*
 * Holds the state every visual component shares and turns each real change of it into a notice. A
 * setter compares, stores and calls Changed, which tells the parent first and the backend second.
 * Colour and ShowHint are looked up through the parents on each read, while a followed font is
 * copied down by ParentPropertiesChanged. SetParent keeps both sides of the parent link in step,
 * and the destructor takes the control out of its parent. Application must exist whenever a
 * control changes or dies.
 */
#include "TControl.h"

#include "ComponentName.h"
#include "LayoutProperties.h"
#include "TApplication.h"
#include "TForm.h"
#include "TWinControl.h"
#include "component/TClassInfoBuilder.h"
#include "core/Exceptions.h"

TControl::TControl(TComponent* owner) : TComponent(owner) {
    font_.OnChange = [this] {
        // A change made through Font() ends the following; one copied in by FollowParentFont must
        // not, or the first change of the parent's font would also be the last one followed.
        if (!followingParentFont_) parentFont_ = false;
        FontChanged();
        Changed(TControlChange::Appearance);
        // While following the parent, ParentPropertiesChanged passes the
        // change on itself.
        if (!followingParentFont_)
            if (auto* container = dynamic_cast<TWinControl*>(this))
                for (TControl* child : container->controls_) child->ParentPropertiesChanged();
    };
}

TControl::~TControl() {
    // The backend hears of it while the parent link still stands. The derived parts are already
    // gone here, so virtual calls and dynamic_cast see a plain TControl.
    if (TUserInterfaceBackend* backend = Application->BackendOrNull()) backend->ControlDestroyed(*this);
    if (parent_) parent_->RemoveControl(*this);
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    // A cycle of parents would make the upward walks in ParentForm, Showing and Usable run
    // forever.
    if (auto* self = dynamic_cast<TWinControl*>(this); self && parent && self->ContainsControl(parent))
        throw Exception("Cannot put " + NameOf(*this) + " inside " + NameOf(*parent) + ": it lies inside " +
                        NameOf(*this));
    if (parent_) parent_->RemoveControl(*this);
    parent_ = parent;
    if (parent_) {
        // parent_ is set before InsertControl runs, and the font is taken over only once the
        // control is in place. With a null parent the last copied font stays.
        parent_->InsertControl(*this);
        ParentPropertiesChanged();
    }
}

void TControl::SetParentComponent(TComponent* parent) {
    // A parent that is no TWinControl is ignored and the control stays where it was.
    if (auto* container = dynamic_cast<TWinControl*>(parent)) SetParent(container);
}

TForm* TControl::ParentForm() const {
    const TControl* top = this;
    while (top->parent_) top = top->parent_;
    return dynamic_cast<TForm*>(const_cast<TControl*>(top));
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    Changed(TControlChange::Visibility);
}

void TControl::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Changed(TControlChange::Enabled);
}

bool TControl::Showing() const {
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->visible_) return false;
    // All parents being visible is not enough: a control whose topmost parent is no form is not
    // showing.
    return ParentForm() != nullptr;
}

bool TControl::Usable() const {
    for (const TControl* c = this; c; c = c->parent_) {
        if (!c->enabled_) return false;
        // Only a form without a parent may be hidden here; a form placed inside another control
        // must be visible like the rest.
        bool isForm = !c->parent_ && dynamic_cast<const TForm*>(c);
        if (!isForm && !c->visible_) return false;
    }
    return true;
}

void TControl::SetLeft(int left) { SetBounds(left, top_, width_, height_); }
void TControl::SetTop(int top) { SetBounds(left_, top, width_, height_); }
void TControl::SetWidth(int width) { SetBounds(left_, top_, width, height_); }
void TControl::SetHeight(int height) { SetBounds(left_, top_, width_, height); }

void TControl::SetBounds(int left, int top, int width, int height) {
    // Clamping comes before the comparison, so asking for width -5 at width 0 changes nothing and
    // sends no notice.
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    bool resized = width != width_ || height != height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    // A pure move skips this, since children are placed relative to this control. Resized runs
    // before the notice, so the children are arranged by then.
    if (resized) Resized();
    Changed(TControlChange::Bounds);
}

void TControl::SetAlign(TAlign align) {
    if (align == align_) return;
    align_ = align;
    Changed(TControlChange::Bounds);
}

// color_ is kept while the parent's colour shows: a clRed control under a clBtnFace parent reads
// clBtnFace, and clRed again once ParentColor is off.
TColor TControl::Color() const { return parentColor_ && parent_ ? parent_->Color() : color_; }

void TControl::SetColor(TColor color) {
    // Setting the stored colour again still counts while ParentColor is on, because it ends the
    // following.
    if (color == color_ && !parentColor_) return;
    color_ = color;
    parentColor_ = false;
    Changed(TControlChange::Appearance);
    if (auto* container = dynamic_cast<TWinControl*>(this))
        for (TControl* child : container->controls_) child->ParentPropertiesChanged();
}

void TControl::SetParentColor(bool parentColor) {
    if (parentColor == parentColor_) return;
    parentColor_ = parentColor;
    ParentPropertiesChanged();
}

void TControl::SetParentFont(bool parentFont) {
    if (parentFont == parentFont_) return;
    parentFont_ = parentFont;
    // Turning ParentFont off keeps the font last copied, so nothing needs to be redrawn.
    if (parentFont_) ParentPropertiesChanged();
}

void TControl::SetCaption(std::string caption) {
    if (caption == caption_) return;
    caption_ = std::move(caption);
    Changed(TControlChange::Text);
}

void TControl::SetHint(std::string hint) {
    if (hint == hint_) return;
    hint_ = std::move(hint);
    Changed(TControlChange::Appearance);
}

bool TControl::ShowHint() const { return parentShowHint_ && parent_ ? parent_->ShowHint() : showHint_; }

void TControl::SetShowHint(bool showHint) {
    showHint_ = showHint;
    parentShowHint_ = false;
    ParentPropertiesChanged();
}

void TControl::SetParentShowHint(bool parentShowHint) {
    if (parentShowHint == parentShowHint_) return;
    parentShowHint_ = parentShowHint;
    ParentPropertiesChanged();
}

void TControl::Changed(TControlChange what) {
    // The parent may move this control in answer, so it goes first and the backend then reads
    // settled bounds.
    if (parent_) parent_->ChildChanged(*this, what);
    Notify(what);
}

void TControl::Notify(TControlChange what) {
    if (TUserInterfaceBackend* backend = Application->BackendOrNull()) backend->ControlChanged(*this, what);
}

void TControl::ParentPropertiesChanged() {
    FollowParentFont();
    Changed(TControlChange::Appearance);
}

void TControl::FollowParentFont() {
    if (!parentFont_ || !parent_) return;
    // The flag tells the font's OnChange handler that this change comes from the parent; the
    // handler then leaves parentFont_ and the children alone.
    followingParentFont_ = true;
    font_.Assign(parent_->Font());
    followingParentFont_ = false;
}

const TClassInfo& TControl::StaticClassInfo() {
    static const TClassInfo info = [] {
        TClassInfoBuilder<TControl> b("TControl", &TComponent::StaticClassInfo());
        b.Property("Left", &TControl::SetLeft)
            .Property("Top", &TControl::SetTop)
            .Property("Width", &TControl::SetWidth)
            .Property("Height", &TControl::SetHeight)
            .Property("Align", &TControl::SetAlign)
            .Property("Visible", &TControl::SetVisible)
            .Property("Enabled", &TControl::SetEnabled)
            .Property("Color", &TControl::SetColor)
            .Property("ParentColor", &TControl::SetParentColor)
            .Property("ParentFont", &TControl::SetParentFont)
            .Property("Hint", &TControl::SetHint)
            .Property("ShowHint", &TControl::SetShowHint)
            .Property("ParentShowHint", &TControl::SetParentShowHint);
        // The cast picks the overload of Font that returns a modifiable font.
        AddFontProperties(b, "Font", static_cast<TFont& (TControl::*)()>(&TControl::Font));
        return b.Build();
    }();
    return info;
}
