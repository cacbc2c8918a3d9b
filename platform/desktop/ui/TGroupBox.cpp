/*
 * Reserves room for the caption inside the frame and makes the group box creatable from a layout.
 */
#include "TGroupBox.h"

#include "LayoutProperties.h"
#include "component/TClassInfoBuilder.h"

TGroupBox::TGroupBox(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 185, 105); }

// With a text height of 13, a client size of 185x105 gives {2, 15, 183, 103}, 181x88.
TRect TGroupBox::AlignRect() const { return {2, Font().TextHeight() + 2, ClientWidth() - 2, ClientHeight() - 2}; }

const TClassInfo& TGroupBox::StaticClassInfo() {
    static const TClassInfo info = [] {
        TClassInfoBuilder<TGroupBox> b("TGroupBox", &TWinControl::StaticClassInfo());
        b.Creatable();
        AddCaptionProperty(b);
        return b.Build();
    }();
    return info;
}

static TClassRegistration registration(TGroupBox::StaticClassInfo());
