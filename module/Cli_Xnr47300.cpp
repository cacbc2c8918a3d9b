#include "Cli_Xnr47300.h"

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
}  // namespace

void Cli_Xnr47300_Initialization() {
    if (initialized) return;
    initialized = true;
    boCriado = false;
    boAberturaTela = true;
}

void CriaPendencia() {
    Screen->SetCursor(crHourGlass);
    if (!boCriado) {
        try {
            Application->CreateForm(frmPendencia);
        } catch (...) {
            // A creation that failed before the screen existed must not leave
            // the host with a busy cursor.
            Screen->SetCursor(crDefault);
            throw;
        }
        boCriado = true;
    }
    Screen->SetCursor(crDefault);
    if (boMostraTela) frmPendencia->ShowModal();
}

extern "C" void IniProc() { CriaPendencia(); }
