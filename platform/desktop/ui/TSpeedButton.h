#pragma once
// A flat button drawn with a glyph. It never takes the focus: clicking it
// runs OnClick with the focus (and the exit rules) left where they were.
#include "Events.h"
#include "TBitmap.h"
#include "TGraphicControl.h"

class TSpeedButton : public TGraphicControl {
    PM_DECLARE_CLASSINFO
public:
    explicit TSpeedButton(TComponent* owner);

    // NumGlyphs images of equal width side by side: normal, disabled,
    // pressed, down (only the first NumGlyphs of these).
    const TBitmap& Glyph() const { return glyph_; }
    void SetGlyph(TBitmap glyph);
    int NumGlyphs() const { return numGlyphs_; }
    // 1 to 4; raises Exception otherwise.
    void SetNumGlyphs(int count);
    bool Flat() const { return flat_; }
    void SetFlat(bool flat);

    // Runs OnClick, as a click of the user does.
    virtual void Click();
    // The user's click: runs Click when the button is usable.
    void UserClick() override;

    TNotifyEvent OnClick;

private:
    TBitmap glyph_;
    int numGlyphs_ = 1;
    bool flat_ = false;
};
