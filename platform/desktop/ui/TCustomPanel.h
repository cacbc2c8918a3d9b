#pragma once
// A container with a caption and two bevels. Each bevel that is not bvNone
// takes BevelWidth pixels from every side of the client area, and so does
// BorderWidth; a bsSingle border adds a 2-pixel sunken edge outside it.
#include "TBevelCut.h"
#include "TBorderStyle.h"
#include "TWinControl.h"

class TCustomPanel : public TWinControl {
    PM_DECLARE_CLASSINFO
public:
    explicit TCustomPanel(TComponent* owner);

    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut bevel);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut bevel);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int width);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int width);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    // bsNone or bsSingle; raises Exception for the form-only styles.
    void SetBorderStyle(TBorderStyle style);

    TRect AlignRect() const override;
    int FrameWidth() const override;
    bool TakesFocusOnClick() const override { return false; }

private:
    TBevelCut bevelInner_ = bvNone;
    TBevelCut bevelOuter_ = bvRaised;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    TBorderStyle borderStyle_ = bsNone;
};
