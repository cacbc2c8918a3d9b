#pragma once
// Reads a password for an admin command: from the terminal without echo
// (asked twice when it is being set, so a typing error is caught), or, when
// standard input is no terminal, as its first line. Never from the command
// line, where other users could read it.
#include <string>

namespace server {

// Fails with EServerError for an empty password, a mismatch of the two
// entries or an input that ends first.
std::string ReadNewPassword(const std::string& login);

// A password that exists already (a file's), asked once with prompt on the
// terminal, or standard input's first line. Fails with EServerError for an
// input that ends first.
std::string ReadPassword(const std::string& prompt);

}  // namespace server
