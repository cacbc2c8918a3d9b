#pragma once
// A control that is only drawn: it never takes the focus, so clicking it
// leaves the focus (and the exit rules) alone. Labels and speed buttons.
#include "TControl.h"

class TGraphicControl : public TControl {
    PM_DECLARE_CLASSINFO
public:
    explicit TGraphicControl(TComponent* owner);
};
