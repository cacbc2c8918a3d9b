#pragma once
// The look of a panel's inner or outer bevel.
#include "component/TEnumNames.h"

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

PM_ENUM_NAMES(TBevelCut, {bvNone, "bvNone"}, {bvLowered, "bvLowered"}, {bvRaised, "bvRaised"}, {bvSpace, "bvSpace"});
