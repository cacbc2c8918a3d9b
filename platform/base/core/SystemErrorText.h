#pragma once
// The system's reason for a failure in Portuguese, to end a sentence of
// ours ("... não pode ser lido: permissão negada"). The one home of these
// texts: the errno values a user or an IT person can meet (a file or folder
// missing or not allowed, a full or read-only disk, an address in use or
// refused) have their own; any other keeps the system's own text with its
// number, so that it can still be looked up.
#include <string>
#include <system_error>

std::string SystemErrorText(int error);

// An error of the system's or the generic category by its errno value; of
// any other category (a TLS library's), its own message.
std::string SystemErrorText(const std::error_code& error);
