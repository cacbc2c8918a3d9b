#pragma once
// Controls other than forms know only bsNone and bsSingle.
#include "ComponentName.h"
#include "TBorderStyle.h"
#include "core/Exceptions.h"

inline void CheckControlBorderStyle(const TComponent& control, TBorderStyle style) {
    if (style != bsNone && style != bsSingle)
        throw Exception("BorderStyle of " + NameOf(control) + " must be bsNone or bsSingle, not " +
                        std::string(EnumName(style)));
}
