/*
 * Short reads of the one TClientSession; each call gives its current value.
 */
#include "SessionRoutines.h"

#include "TClientSession.h"

std::string Operador() { return TClientSession::Instance().Login(); }

std::string WebURL() { return TClientSession::Instance().Host(); }

int WebPort() { return TClientSession::Instance().Port(); }
