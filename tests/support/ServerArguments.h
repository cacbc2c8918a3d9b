#pragma once
// The command line of every pendencias-server a test starts. The server
// reads /etc/pendencias/server.ini unless --config names another file, and
// an installed package's file (a certificate, a port, a store, a log level)
// would change what a test sees: the tests name an empty config file, so
// that only the server's defaults and the test's own options count.
#include <string>
#include <vector>

// The empty config file the tests name.
inline constexpr const char* kNoServerConfig = "/dev/null";

// What keeps a test's audit lines out of the machine's system log.
inline constexpr const char* kNoSystemLog = "--no-system-log";

// args, then kNoSystemLog and --config kNoServerConfig; when args name a
// config file of their own, kNoSystemLog goes before it. The option goes last: it takes every value that
// follows it, so before a command it would take the command's name for a
// second file.
std::vector<std::string> ServerArguments(std::vector<std::string> args);
