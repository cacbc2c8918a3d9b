/*
 * Puts CLI11's texts into Portuguese by two independent routes. Parse errors arrive as finished
 * English sentences and are rewritten through a table of patterns, while help headings and labels
 * are set on the app before it prints. The app's settings reach only options and subcommands added
 * afterwards, so they belong ahead of the rest of the command line's setup.
 */
#include "CommandLineTexts.h"

#include <regex>
#include <utility>
#include <vector>

namespace {

// The library's messages (CLI/Error.hpp, CLI/Validators.hpp) and their
// Portuguese; $1, $2... are the parts the library fills in.
const std::vector<std::pair<std::regex, std::string>>& Translations() {
    // Built once, on the first message, because compiling this many patterns is costly. Order
    // matters: the first pattern that matches wins.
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
        {std::regex("^(.+) was not readable \\(missing\\?\\)$"), "o arquivo $1 não pode ser lido (não existe?)"},
        {std::regex("^(\\S+): At Most (\\d+) required but received (\\d+)$"),
         "$1 foi dado $3 vezes; aceita no máximo $2"},
        {std::regex("^(\\S+): At least (\\d+) required but received (\\d+)$"),
         "$1 foi dado $3 vez(es); exige ao menos $2"},
        {std::regex("^Expected exactly (\\d+) arguments? to (\\S+), got (\\d+)$"),
         "$2 espera $1 valor(es), recebeu $3"},
        {std::regex("^Expected at least (\\d+) arguments? to (\\S+), got (\\d+)$"),
         "$2 espera ao menos $1 valor(es), recebeu $3"},
        {std::regex("^(\\S+): (.*) not in \\{(.*)\\}$"), "$1: o valor '$2' não é um de $3"},
        {std::regex("^The value (.*) is not an allowed value for (\\S+)$"), "$2: o valor '$1' não é permitido"},
        {std::regex("^(\\S+): Value (.*) could not be converted$"), "$1: o valor '$2' não é válido"},
        {std::regex("^(\\S+): File does not exist: (.*)$"), "$1: o arquivo $2 não existe"},
        {std::regex("^(\\S+): File is actually a directory: (.*)$"), "$1: $2 é uma pasta, não um arquivo"},
        {std::regex("^(\\S+): Directory does not exist: (.*)$"), "$1: a pasta $2 não existe"},
        {std::regex("^(\\S+): Directory is actually a file: (.*)$"), "$1: $2 é um arquivo, não uma pasta"},
        {std::regex("^(\\S+): Path does not exist: (.*)$"), "$1: $2 não existe"},
        {std::regex("^INI was not able to parse (.*)$"), "a chave $1 não é reconhecida"},
    };
    return table;
}

}  // namespace

// The pattern must cover the whole message, so the replacement leaves no English around it. For
// example, "--n: At Most 1 required but received 3" becomes "--n foi dado 3 vezes; aceita no
// máximo 1", the groups changing places.
std::string PortugueseParseMessage(const std::string& message) {
    for (const auto& [english, portuguese] : Translations())
        if (std::regex_match(message, english)) return std::regex_replace(message, english, portuguese);
    // A message without a pattern, or reworded by the library, still reaches the user, in English.
    return message;
}

void UsePortugueseTexts(CLI::App& app) {
    // Set before the help flag, which takes its group from these defaults when it is created.
    app.option_defaults()->group("Opções");
    app.set_help_flag("-h,--help", "mostra esta ajuda e sai");
    // Subcommands inherit this group from their parent, so it becomes the heading they are listed
    // under.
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
    // The keys are the library's own words and must match them exactly; a label not listed stays
    // in English.
    for (const auto& [english, portuguese] : labels) app.get_formatter()->label(english, portuguese);
}
