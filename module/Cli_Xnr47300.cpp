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

// Whether the screen may open at company and IE. The filter table is read
// once per creation, so a pair it lacks may have come since (an import): a
// table not read just now is read again, once, and a pair still absent is
// refused, saying so.
bool FilterIsDue(const std::string& company, const std::string& ie, bool tableJustRead) {
    if (frmPendencia->HasFilter(company, ie)) return true;
    if (!tableJustRead) {
        frmPendencia->ReloadFilterTable();
        if (frmPendencia->HasFilter(company, ie)) return true;
    }
    MessageDlg(Message<TFrameworkText::FilterNotDue>(company, ie), mtWarning, TMsgDlgButtons{mbOK}, 0);
    return false;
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
    const bool creating = !boCriado;
    CreateScreen();
    if (!boMostraTela || !FilterIsDue(company, ie, creating)) return;
    // The screen's own OnShow first, then the filter, for this showing only.
    struct TShowGuard {
        TNotifyEvent& event;
        TNotifyEvent own;
        ~TShowGuard() { event = std::move(own); }
    } guard{frmPendencia->OnShow, frmPendencia->OnShow};
    frmPendencia->OnShow = [&](TObject* sender) {
        if (guard.own) guard.own(sender);
        Application->RunUserAction([&] { frmPendencia->ChooseFilter(company, ie); });
    };
    frmPendencia->ShowModal();
}

extern "C" void IniProc() { CriaPendencia(); }

extern "C" void IniProcFiltro(const char* company, const char* ie) {
    CriaPendenciaNoFiltro(company ? company : "", ie ? ie : "");
}
