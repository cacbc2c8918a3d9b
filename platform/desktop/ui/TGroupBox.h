#pragma once
// A framed container with a caption on its top edge. Its client area leaves
// a line of the font's text height plus 2 pixels at the top and 2 pixels on
// the other sides (936x485 gives 932x468).
#include "TWinControl.h"

class TGroupBox : public TWinControl {
    PM_DECLARE_CLASSINFO
public:
    explicit TGroupBox(TComponent* owner);

    TRect AlignRect() const override;
    bool TakesFocusOnClick() const override { return false; }

protected:
    // The caption's line height is part of the client area's top.
    void FontChanged() override { Realign(); }
};
