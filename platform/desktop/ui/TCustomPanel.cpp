/*
 * Stores a panel's bevels and border and works out the area they leave for aligned children. Each
 * setter refuses a bad value before comparing, then calls Resized and reports an Appearance
 * change. The explicit Resized is needed because the outer size stays the same, so SetBounds would
 * never have the children placed again.
 */
#include "TCustomPanel.h"

#include "ControlBorderStyle.h"
#include "LayoutProperties.h"
#include "component/TClassInfoBuilder.h"

TCustomPanel::TCustomPanel(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 185, 41); }

void TCustomPanel::SetBevelInner(TBevelCut bevel) {
    if (bevel == bevelInner_) return;
    bevelInner_ = bevel;
    Resized();
    Changed(TControlChange::Appearance);
}

void TCustomPanel::SetBevelOuter(TBevelCut bevel) {
    if (bevel == bevelOuter_) return;
    bevelOuter_ = bevel;
    Resized();
    Changed(TControlChange::Appearance);
}

void TCustomPanel::SetBevelWidth(int width) {
    if (width < 1) throw Exception("BevelWidth of " + NameOf(*this) + " must be at least 1");
    if (width == bevelWidth_) return;
    bevelWidth_ = width;
    Resized();
    Changed(TControlChange::Appearance);
}

void TCustomPanel::SetBorderWidth(int width) {
    if (width < 0) throw Exception("BorderWidth of " + NameOf(*this) + " cannot be negative");
    if (width == borderWidth_) return;
    borderWidth_ = width;
    Resized();
    Changed(TControlChange::Appearance);
}

void TCustomPanel::SetBorderStyle(TBorderStyle style) {
    CheckControlBorderStyle(*this, style);
    if (style == borderStyle_) return;
    borderStyle_ = style;
    Resized();
    Changed(TControlChange::Appearance);
}

TRect TCustomPanel::AlignRect() const {
    int inset = borderWidth_;
    // Any style but bvNone takes room, bvSpace included. With BorderWidth 3, BevelWidth 2 and both
    // bevels on, the inset is 3 + 2 + 2 = 7 on each side; the default panel has only its outer
    // bevel, so 1.
    if (bevelOuter_ != bvNone) inset += bevelWidth_;
    if (bevelInner_ != bvNone) inset += bevelWidth_;
    return {inset, inset, ClientWidth() - inset, ClientHeight() - inset};
}

// This edge is not part of AlignRect's inset, which is measured inside the client area.
int TCustomPanel::FrameWidth() const { return borderStyle_ == bsSingle ? 2 : 0; }

const TClassInfo& TCustomPanel::StaticClassInfo() {
    static const TClassInfo info = [] {
        TClassInfoBuilder<TCustomPanel> b("TCustomPanel", &TWinControl::StaticClassInfo());
        AddCaptionProperty(b);
        b.Property("BevelInner", &TCustomPanel::SetBevelInner);
        b.Property("BevelOuter", &TCustomPanel::SetBevelOuter);
        b.Property("BevelWidth", &TCustomPanel::SetBevelWidth);
        b.Property("BorderWidth", &TCustomPanel::SetBorderWidth);
        b.Property("BorderStyle", &TCustomPanel::SetBorderStyle);
        return b.Build();
    }();
    return info;
}
