/*
 * Implements a button that is only drawn: setters report a changed appearance, and a user's click
 * passes through UserClick to Click and on to OnClick.
 */
#include "TSpeedButton.h"

#include "ComponentName.h"
#include "LayoutProperties.h"
#include "component/TClassInfoBuilder.h"
#include "core/Exceptions.h"

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 23, 22); }

void TSpeedButton::SetGlyph(TBitmap glyph) {
    glyph_ = std::move(glyph);
    Changed(TControlChange::Appearance);
}

void TSpeedButton::SetNumGlyphs(int count) {
    // The range is checked before the value is stored, so a count such as 0 or 5 raises and the
    // old one stays.
    if (count < 1 || count > 4)
        throw Exception("NumGlyphs of " + NameOf(*this) + " must be 1 to 4, not " + std::to_string(count));
    if (count == numGlyphs_) return;
    numGlyphs_ = count;
    Changed(TControlChange::Appearance);
}

void TSpeedButton::SetFlat(bool flat) {
    if (flat == flat_) return;
    flat_ = flat;
    Changed(TControlChange::Appearance);
}

// Called from code, this runs the handler without asking Usable; only the user's clicks are held
// back by that test.
void TSpeedButton::Click() {
    if (OnClick) OnClick(this);
}

void TSpeedButton::UserClick() {
    if (Usable()) Click();
}

const TClassInfo& TSpeedButton::StaticClassInfo() {
    static const TClassInfo info = [] {
        TClassInfoBuilder<TSpeedButton> b("TSpeedButton", &TGraphicControl::StaticClassInfo());
        b.Creatable();
        AddCaptionProperty(b);
        b.Property("NumGlyphs", &TSpeedButton::SetNumGlyphs);
        b.Property("Flat", &TSpeedButton::SetFlat);
        b.Event("OnClick", &TSpeedButton::OnClick);
        return b.Build();
    }();
    return info;
}

static TClassRegistration registration(TSpeedButton::StaticClassInfo());
