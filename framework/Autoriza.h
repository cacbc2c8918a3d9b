#pragma once
// The operator's authorization for an operation that changes data.
#include <string>

class TNetConnection;

// The operator authenticates again: the framework asks for the operator's
// password in its own masked dialog, and the server checks, over connection,
// the password together with the operator's right to operation (for
// "OP_DEVE_AUTENTICADA": the right to conclude). True only when both hold.
// A wrong password, a missing right or a cancelled dialog shows the
// framework's own message and gives false; a cancelled dialog sends nothing.
// The password is never logged, kept or shown. Transport errors propagate.
bool Autoriza(TNetConnection* connection, const std::string& operation);
