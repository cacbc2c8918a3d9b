#pragma once
// While a blocking call (a server request) waits on the user-interface
// thread, the user-interface backend may repaint: never take user input.
// The backend installs the pump; blocking calls run it between waits.
#include <functional>

using TWaitPump = std::function<void()>;

void SetWaitPump(TWaitPump pump);
void PumpWhileWaiting();
