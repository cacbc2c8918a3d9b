#pragma once
// How a control takes its place in its parent's client area.
#include "component/TEnumNames.h"

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

PM_ENUM_NAMES(TAlign, {alNone, "alNone"}, {alTop, "alTop"}, {alBottom, "alBottom"}, {alLeft, "alLeft"},
              {alRight, "alRight"}, {alClient, "alClient"});
