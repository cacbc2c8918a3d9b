/*
 * The font style flags, their set type, and the names that stand for them as text.
 */
#pragma once
#include "component/TEnumNames.h"
#include "component/TSet.h"

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };

using TFontStyles = TSet<TFontStyle>;

PM_ENUM_NAMES(TFontStyle, {fsBold, "fsBold"}, {fsItalic, "fsItalic"}, {fsUnderline, "fsUnderline"},
              {fsStrikeOut, "fsStrikeOut"});
