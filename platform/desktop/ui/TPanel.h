/*
 * A creatable panel that adds only class info to TCustomPanel.
 */
#pragma once
#include "TCustomPanel.h"

class TPanel : public TCustomPanel {
    PM_DECLARE_CLASSINFO
public:
    explicit TPanel(TComponent* owner);
};
