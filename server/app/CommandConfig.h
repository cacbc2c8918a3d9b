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
// it, and the command line over the file. An unknown section or key is an
// error, so a misspelt key is not silently ignored.
#include <CLI/CLI.hpp>

#include <istream>
#include <vector>

namespace server {

class TCommandConfig : public CLI::ConfigBase {
public:
    // app: the program, whose commands are known once the file is read.
    explicit TCommandConfig(const CLI::App& app) : app_(app) {}

    std::vector<CLI::ConfigItem> from_config(std::istream& input) const override;

private:
    const CLI::App& app_;
};

// Adds --config FILE to app: the file read before the command runs, by
// default defaultFile when it exists.
void AddConfigFile(CLI::App& app, const std::string& defaultFile);

}  // namespace server
