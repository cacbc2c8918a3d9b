#pragma once
// The server's config file, read by CLI11 itself so that every option of
// every command is a key of the file, named as the option without its dashes:
//
//   db = /var/lib/pendencias/pendencias.db   # before any section: every
//                                            # command that has --db
//   [serve]                                  # a command's section: that
//   port = 2111                              # command's options
//   listen = "0.0.0.0"
//
// A key before the sections that is no option of the program itself is taken
// by every command that has that option; a command's own section wins over
// it, and the command line over the file: a key whose option an option of
// the command line excludes is left out (--plain-tcp given, the file's
// certificate and private-key are not read). An unknown section or key is
// an error, so a misspelt key is not silently ignored. A line starting with
// '#' or ';' is a comment, and a '#' outside the quotes of a value starts
// one: name = "Empresa #1" keeps its '#'.
#include <CLI/CLI.hpp>

#include <istream>
#include <vector>

namespace server {

class TCommandConfig : public CLI::ConfigBase {
public:
    // app: the program, whose commands are known once the file is read.
    explicit TCommandConfig(const CLI::App& app);

    std::vector<CLI::ConfigItem> from_config(std::istream& input) const override;

    // Where the value a parse error of message came from, as "seção
    // [serve], chave port" (or "chave port (antes das seções)"), when the
    // file set the option it names; empty when the command line did.
    std::string PlaceOf(const std::string& message) const;

private:
    const CLI::App& app_;
    // The items the parse takes from the file (their options were not on
    // the command line), each with whether it stood before the sections.
    struct TTaken {
        CLI::ConfigItem Item;
        bool BeforeSections;
    };
    mutable std::vector<TTaken> taken_;
};

// Adds --config FILE to app: the file read before the command runs, by
// default defaultFile when it exists.
void AddConfigFile(CLI::App& app, const std::string& defaultFile);

}  // namespace server
