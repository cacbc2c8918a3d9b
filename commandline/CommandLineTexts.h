#pragma once
// The command line library's own texts in Portuguese, for both programs
// (pendencias-server and pendencias-host): the labels of --help, the help
// flag, and its messages for a command line it refuses (an option missing
// or given twice, a value that does not convert or is out of range, an
// unexpected argument, a file that cannot be read). Set on the program's
// parser before any subcommand is added, since subcommands inherit most of
// them then, and on each subcommand, whose help flag is made before it
// inherits its options' group.
#include <CLI/CLI.hpp>

#include <string>

void UsePortugueseTexts(CLI::App& app);

// The library's English message of a refused command line, in Portuguese;
// as it stands when it matches no known form.
std::string PortugueseParseMessage(const std::string& message);
