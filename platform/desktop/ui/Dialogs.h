#pragma once
// Message dialogs through the user-interface backend.
#include <string>

#include "TModalResult.h"
#include "TMsgDlgBtn.h"
#include "TMsgDlgType.h"

// Shows a modal message dialog and returns the result of the button the user
// pressed. Raises Exception when no backend is installed.
TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext);
