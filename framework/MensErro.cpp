/*
 * Shows the error first, then raises EAbort if asked.
 */
#include "MensErro.h"

#include "core/Exceptions.h"
#include "ui/Dialogs.h"

void MensErro(const std::string& text, bool abort) {
    MessageDlg(text, mtError, {mbOK}, 0);
    if (abort) throw EAbort();
}
