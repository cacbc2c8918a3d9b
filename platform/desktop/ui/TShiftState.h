#pragma once
// The modifier keys and mouse buttons held during a key or mouse event.
#include "component/TEnumNames.h"
#include "component/TSet.h"

enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };

using TShiftState = TSet<TShiftStateItem>;

PM_ENUM_NAMES(TShiftStateItem, {ssShift, "ssShift"}, {ssAlt, "ssAlt"}, {ssCtrl, "ssCtrl"}, {ssLeft, "ssLeft"},
              {ssRight, "ssRight"}, {ssMiddle, "ssMiddle"}, {ssDouble, "ssDouble"});
