#pragma once
// The kind of a message dialog, which picks its icon and title.
#include "component/TEnumNames.h"

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

PM_ENUM_NAMES(TMsgDlgType, {mtWarning, "mtWarning"}, {mtError, "mtError"}, {mtInformation, "mtInformation"},
              {mtConfirmation, "mtConfirmation"}, {mtCustom, "mtCustom"});
