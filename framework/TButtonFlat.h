#pragma once
// The flat command button of the screens' button column. Like every speed
// button it never takes the focus, so a click leaves the focus (and its
// exit handlers) where they were.
#include "ui/TSpeedButton.h"

class TButtonFlat : public TSpeedButton {
    PM_DECLARE_CLASSINFO
public:
    explicit TButtonFlat(TComponent* owner);
};
