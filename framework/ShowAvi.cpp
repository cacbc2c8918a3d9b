#include "ShowAvi.h"

#include "ui/TApplication.h"

void ActiveShowAvi(TForm* over, TShowAvi kind, const std::string& text) {
    Application->Backend().ShowProgress(over, kind, text);
}

void DeactiveShowAvi() {
    // Also the closing after a failure that came before anything was shown,
    // even before a backend was installed: nothing to close then.
    if (TUserInterfaceBackend* backend = Application->BackendOrNull()) backend->HideProgress();
}
