#pragma once
// What a screen asks of the operator's session (TClientSession).
#include <string>

// The logged-in operator's login; the screens send it to the server.
std::string Operador();
// The application server's host name or address.
std::string WebURL();
// The application server's port.
int WebPort();
