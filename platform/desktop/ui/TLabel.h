#pragma once
// A caption drawn on its parent; never takes the focus.
#include "TGraphicControl.h"

class TLabel : public TGraphicControl {
    PM_DECLARE_CLASSINFO
public:
    explicit TLabel(TComponent* owner);
};
