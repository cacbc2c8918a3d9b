#include "Cli_Xnr47300.h"

#include "core/MessageCatalogue.h"
#include "framework/FrameworkMessages.h"
#include "screen/ManifestationFlow.h"
#include "ui/Dialogs.h"
#include "ui/TApplication.h"
#include "ui/TScreen.h"

// No initialisers: the module's storage starts zeroed at every load, and the
// unit's initialization sets what must start otherwise.
TfrmPendencia* frmPendencia;
bool boCriado;
bool boMostraTela;
bool boAberturaTela;

namespace {
// The package loading may run a unit's initialization more than once per
// load; only the first run sets the flags.
bool initialized;

// Creates the screen on the first call of a load, under the hourglass.
void CreateScreen() {
    Screen->SetCursor(crHourGlass);
    if (!boCriado) {
        try {
            Application->CreateForm(frmPendencia);
            AttachManifestation(*frmPendencia);
        } catch (...) {
            // A creation that failed before the screen existed must not leave
            // the host with a busy cursor.
            Screen->SetCursor(crDefault);
            throw;
        }
        boCriado = true;
    }
    Screen->SetCursor(crDefault);
}

void ChooseFilterOrSay(const std::string& company, const std::string& ie) {
    if (frmPendencia->ChooseFilter(company, ie)) return;
    MessageDlg(Message<TFrameworkText::FilterNotDue>(company, ie), mtWarning, TMsgDlgButtons{mbOK}, 0);
}
}  // namespace

void Cli_Xnr47300_Initialization() {
    if (initialized) return;
    initialized = true;
    boCriado = false;
    boAberturaTela = true;
}

void CriaPendencia() {
    CreateScreen();
    if (boMostraTela) frmPendencia->ShowModal();
}

void CriaPendenciaNoFiltro(const std::string& company, const std::string& ie) {
    CreateScreen();
    if (!boMostraTela) return;
    // The screen's own OnShow first, then the filter, for this showing only.
    struct TShowGuard {
        TNotifyEvent& event;
        TNotifyEvent own;
        ~TShowGuard() { event = std::move(own); }
    } guard{frmPendencia->OnShow, frmPendencia->OnShow};
    frmPendencia->OnShow = [&](TObject* sender) {
        if (guard.own) guard.own(sender);
        Application->RunUserAction([&] { ChooseFilterOrSay(company, ie); });
    };
    frmPendencia->ShowModal();
}

extern "C" void IniProc() { CriaPendencia(); }

extern "C" void IniProcFiltro(const char* company, const char* ie) {
    CriaPendenciaNoFiltro(company ? company : "", ie ? ie : "");
}
