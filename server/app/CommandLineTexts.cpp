/*
 * Puts the command line library's texts into Portuguese at two moments. Labels, groups and the
 * help flag are replaced on the parser up front; error messages are translated when a parse fails,
 * by matching the library's English against a table of patterns. FailureMessage joins the two: it
 * is installed on the parser with the rest, and later hands the error's text to the translation.
 */
#include "CommandLineTexts.h"

#include <regex>
#include <utility>
#include <vector>

namespace server {

namespace {

// The library's messages (CLI/Error.hpp, CLI/Validators.hpp) and their
// Portuguese; $1, $2... are the parts the library fills in.
const std::vector<std::pair<std::regex, std::string>>& Translations() {
    // Static, so the patterns are compiled on the first call and reused. For example '--port:
    // Value 70000 not in range 1 to 65535' becomes '--port: o valor 70000 não está entre 1 e
    // 65535'.
    static const std::vector<std::pair<std::regex, std::string>> table = {
        {std::regex("^(\\S+) is required$"), "$1 é obrigatório"},
        {std::regex("^A subcommand is required$"), "falta o comando"},
        {std::regex("^Requires at least \\d+ subcommands?$"), "falta o comando"},
        {std::regex("^The following arguments? (?:was|were) not expected: (.*)$"), "argumento(s) inesperado(s): $1"},
        {std::regex("^Could not convert: (\\S+) = (.*)$"), "$1: o valor '$2' não é válido"},
        {std::regex("^(\\S+): Value (.*) not in range (.*) to (.*)$"), "$1: o valor $2 não está entre $3 e $4"},
        {std::regex("^(\\S+): (\\d+) required (\\S+) missing$"), "$1: falta o valor"},
        {std::regex("^(\\S+): too many inputs for a flag$"), "$1 não leva valor"},
        {std::regex("^(\\S+) excludes (\\S+)$"), "$1 e $2 não podem ser usados juntos"},
        {std::regex("^(\\S+) requires (\\S+)$"), "$1 exige $2"},
        {std::regex("^(\\S+): Should be true/false or a number$"), "$1: diga true ou false, ou um número"},
    };
    return table;
}

std::string FailureMessage(const CLI::App*, const CLI::Error& error) {
    return "pendencias-server: " + PortugueseParseMessage(error.what()) + "\nUse --help para ver as opções.\n";
}

}  // namespace

std::string PortugueseParseMessage(const std::string& message) {
    // The first pattern that covers the whole message decides, so a pattern that overlaps another
    // must stand before it to win.
    for (const auto& [english, portuguese] : Translations())
        if (std::regex_match(message, english)) return std::regex_replace(message, english, portuguese);
    return message;
}

void UsePortugueseTexts(CLI::App& app) {
    // Set before the help flag, which takes the parser's option defaults when it is made and so
    // lands in this group too.
    app.option_defaults()->group("Opções");
    app.set_help_flag("-h,--help", "mostra esta ajuda e sai");
    app.failure_message(FailureMessage);
    app.group("Comandos");
    // Without accents where the library aligns columns by bytes.
    const std::pair<const char*, const char*> labels[] = {
        {"Usage", "Uso"},          {"OPTIONS", "OPÇÕES"},
        {"SUBCOMMAND", "COMANDO"}, {"SUBCOMMANDS", "COMANDOS"},
        {"REQUIRED", "EXIGIDO"},   {"Positionals", "Argumentos"},
        {"Needs", "Exige"},        {"Excludes", "Exclui"},
        {"TEXT", "TEXTO"},         {"INT", "INTEIRO"},
        {"UINT", "INTEIRO"},
    };
    for (const auto& [english, portuguese] : labels) app.get_formatter()->label(english, portuguese);
}

}  // namespace server
