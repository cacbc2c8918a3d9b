#pragma once
// The platform's clipboard as the system's: what the platform copies (a
// grid's rows) is pasted in any other program.
#include <string>

// Puts text, UTF-8, on the system clipboard in place of what it held.
void SetSystemClipboardText(const std::string& text);
