/*
 * Forwards each message dialog unchanged to the backend installed in the global Application.
 */
#include "Dialogs.h"

#include "TApplication.h"

TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) {
    return Application->Backend().ShowMessageDialog(text, type, buttons, helpContext);
}
