#pragma once
// The module's unit: the one screen of a load, the flags that decide its
// creation, showing and reloads, and the entry the host calls.
#include <string>

#include "screen/PendenciaFlags.h"
#include "screen/TfrmPendencia.h"

// The screen instance of this load; the application owns it.
extern TfrmPendencia* frmPendencia;

// Creates the screen on the first call of a load and shows it modally while
// boMostraTela is set; returns when the modal screen closes.
void CriaPendencia();
// The same, and once the screen's own OnShow has run (its warning), puts the
// filter on company and IE as the user's search and filter editing do
// (TfrmPendencia::ChooseFilter). A company and IE that the screen's filter
// table does not hold send the table's own call again (a screen created
// earlier read it then); a pair still absent has no closing pending and is
// refused, saying so, with nothing shown. A failed reload of the list is
// shown as a user action's error is, and the screen stays.
void CriaPendenciaNoFiltro(const std::string& company, const std::string& ie);

// The unit's initialization, run by the package's loading. The unit has no
// finalization: the unloading destroys the screen through the application,
// and the flags stay as they are.
void Cli_Xnr47300_Initialization();

// The host's entry into the module, exported under this plain name.
extern "C" __attribute__((visibility("default"))) void IniProc();
// The host's entry at one company and IE (UTF-8 texts; null reads as empty).
extern "C" __attribute__((visibility("default"))) void IniProcFiltro(const char* company, const char* ie);
