/*
 * Maps each dialog button to the modal result it yields, and searches an offered set by that
 * mapping.
 */
#include "TMsgDlgBtn.h"

TModalResult ModalResultOf(TMsgDlgBtn button) {
    switch (button) {
        case mbYes: return mrYes;
        case mbNo: return mrNo;
        case mbOK: return mrOk;
        case mbCancel: return mrCancel;
        case mbAbort: return mrAbort;
        case mbRetry: return mrRetry;
        case mbIgnore: return mrIgnore;
        case mbAll: return mrAll;
        case mbNoToAll: return mrNoToAll;
        case mbYesToAll: return mrYesToAll;
        case mbHelp: return mrNone;
        case mbClose: return mrClose;
    }
    return mrNone;
}

// Tries each known button, skipping those not offered. Since mbHelp maps to mrNone, asking for
// mrNone succeeds when Help is offered.
bool OffersResult(TMsgDlgButtons buttons, TModalResult result) {
    for (const auto& [button, name] : TEnumNames<TMsgDlgBtn>::Items)
        if (buttons.Contains(button) && ModalResultOf(button) == result) return true;
    return false;
}
