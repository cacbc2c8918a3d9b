#pragma once
// The check every server reply passes before a screen uses it.
#include "core/Variant.h"

// Returns reply, the data packet (or plain value) of a good reply. A failed
// reply (an Error value, as a connection with ThrowException false returns
// it) never returns normally when raise is true: it raises Exception with the
// server's error text. With raise false, the server's text is shown in an
// error dialog with that help context and the result is Null.
OleVariant CheckResultServ(const OleVariant& reply, bool raise, int helpContext);
