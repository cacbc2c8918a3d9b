#pragma once
// Border styles. Forms know all six; other controls only bsNone and bsSingle.
// One enumeration serves both so that the names never clash; a control's
// BorderStyle property refuses the form-only values.
#include "component/TEnumNames.h"

enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

using TFormBorderStyle = TBorderStyle;

PM_ENUM_NAMES(TBorderStyle, {bsNone, "bsNone"}, {bsSingle, "bsSingle"}, {bsSizeable, "bsSizeable"},
              {bsDialog, "bsDialog"}, {bsToolWindow, "bsToolWindow"}, {bsSizeToolWin, "bsSizeToolWin"});
