/*
 * Passes good replies through unchanged and turns an error reply into an exception or a dialog
 * with Null.
 */
#include "CheckResultServ.h"

#include "core/Exceptions.h"
#include "ui/Dialogs.h"

OleVariant CheckResultServ(const OleVariant& reply, bool raise, int helpContext) {
    if (!reply.IsError()) return reply;
    if (raise) throw Exception(reply.ErrorText());
    MessageDlg(reply.ErrorText(), mtError, {mbOK}, helpContext);
    return OleVariant();
}
