#pragma once
// The buttons a message dialog offers, and the modal result each gives.
#include "TModalResult.h"
#include "component/TEnumNames.h"
#include "component/TSet.h"

enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose,
};

using TMsgDlgButtons = TSet<TMsgDlgBtn>;

PM_ENUM_NAMES(TMsgDlgBtn, {mbYes, "mbYes"}, {mbNo, "mbNo"}, {mbOK, "mbOK"}, {mbCancel, "mbCancel"},
              {mbAbort, "mbAbort"}, {mbRetry, "mbRetry"}, {mbIgnore, "mbIgnore"}, {mbAll, "mbAll"},
              {mbNoToAll, "mbNoToAll"}, {mbYesToAll, "mbYesToAll"}, {mbHelp, "mbHelp"}, {mbClose, "mbClose"});

// The modal result that pressing the button gives (mbHelp gives mrNone: it
// does not close the dialog).
TModalResult ModalResultOf(TMsgDlgBtn button);

// Whether one of the buttons gives that result.
bool OffersResult(TMsgDlgButtons buttons, TModalResult result);
