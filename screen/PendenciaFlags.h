#pragma once
// The flags that decide the screen's creation, showing and reloads. They
// belong to the module's unit, which defines them (module/Cli_Xnr47300.cpp)
// and starts them at every load; they are declared here, below both, because
// the screen's handlers read and set them too.

// The screen exists and is never created again while the module stays loaded.
extern bool boCriado;
// The screen is to be shown: the opening sequence's verdict.
extern bool boMostraTela;
// While true, leaving the filter panel does not reload the pending list.
extern bool boAberturaTela;
