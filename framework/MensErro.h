#pragma once
// Reporting a failed check of the user's input.
#include <string>

// Shows text in an error dialog (OK button, no help context). With abort
// true it then raises EAbort: the running handler ends there and the
// application's error handling shows nothing more. With abort false it
// returns once the user closed the dialog.
void MensErro(const std::string& text, bool abort);
