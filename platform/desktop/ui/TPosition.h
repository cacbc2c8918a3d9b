#pragma once
// Where a form is placed when it is shown.
#include "component/TEnumNames.h"

enum TPosition {
    poDesigned,  // at its stored Left and Top
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter,
};

PM_ENUM_NAMES(TPosition, {poDesigned, "poDesigned"}, {poDefault, "poDefault"}, {poDefaultPosOnly, "poDefaultPosOnly"},
              {poDefaultSizeOnly, "poDefaultSizeOnly"}, {poScreenCenter, "poScreenCenter"},
              {poDesktopCenter, "poDesktopCenter"}, {poMainFormCenter, "poMainFormCenter"},
              {poOwnerFormCenter, "poOwnerFormCenter"});
