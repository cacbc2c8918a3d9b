#pragma once
// A container whose children may reach past its client area; the renderer
// scrolls it. A bsSingle border is a 2-pixel sunken edge outside the client
// area.
#include "TBorderStyle.h"
#include "TWinControl.h"

class TScrollBox : public TWinControl {
    PM_DECLARE_CLASSINFO
public:
    explicit TScrollBox(TComponent* owner);

    TBorderStyle BorderStyle() const { return borderStyle_; }
    // bsNone or bsSingle; raises Exception for the form-only styles.
    void SetBorderStyle(TBorderStyle style);

    int FrameWidth() const override;
    bool TakesFocusOnClick() const override { return false; }

private:
    TBorderStyle borderStyle_ = bsSingle;
};
