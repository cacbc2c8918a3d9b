/*
 * Implements a scrolling container whose border setting decides how much of its bounds the frame
 * takes.
 */
#include "TScrollBox.h"

#include "ControlBorderStyle.h"
#include "component/TClassInfoBuilder.h"

TScrollBox::TScrollBox(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 185, 41); }

void TScrollBox::SetBorderStyle(TBorderStyle style) {
    // Checked first, so that a refused style raises before anything changes.
    CheckControlBorderStyle(*this, style);
    if (style == borderStyle_) return;
    borderStyle_ = style;
    // Going from bsSingle to bsNone takes FrameWidth from 2 to 0, so the layout must follow, not
    // only the drawing.
    Resized();
    Changed(TControlChange::Appearance);
}

int TScrollBox::FrameWidth() const { return borderStyle_ == bsSingle ? 2 : 0; }

const TClassInfo& TScrollBox::StaticClassInfo() {
    static const TClassInfo info = TClassInfoBuilder<TScrollBox>("TScrollBox", &TWinControl::StaticClassInfo())
                                       .Creatable()
                                       .Property("BorderStyle", &TScrollBox::SetBorderStyle)
                                       .Build();
    return info;
}

static TClassRegistration registration(TScrollBox::StaticClassInfo());
