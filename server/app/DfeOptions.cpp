/*
 * Declares the command-line options for the authority's web services and turns their values into
 * TDfeSettings. AddDfeOptions checks what can be judged from a single text during the parse;
 * DfeSettingsOf runs later, when a command needs the settings, and makes the one check left over,
 * that a UF was given. The options are bound by reference, so the TDfeOptions must outlive the
 * parse.
 */
#include "DfeOptions.h"

#include "dfe/DfeMessages.h"
#include "dfe/EDfeError.h"

namespace server {

void AddDfeOptions(CLI::App& command, TDfeOptions& options) {
    command
        .add_option("--dfe-environment", options.Environment,
                    "o ambiente da SEFAZ (tpAmb): 1 produção, 2 homologação (testes, sem valor fiscal)")
        ->capture_default_str()
        ->type_name("1|2")
        ->check(CLI::Validator(
            [](const std::string& text) {
                // A CLI11 validator answers with an empty string to accept and with the error
                // message to refuse. It compares the text itself, so "01" is refused although it
                // would convert to 1.
                return text == "1" || text == "2" ? std::string() : Message<TDfeText::EnvironmentRange>(text);
            },
            ""));
    command
        .add_option("--dfe-uf-autor", options.UfAutor,
                    "o código IBGE da UF das empresas que consultam (cUFAutor), por exemplo 35 para SP")
        ->check(CLI::Validator(
            [](const std::string& text) {
                // Takes exactly two digits: "35" passes, "3" and "3A" do not. The cast is needed
                // because isdigit has undefined behaviour for a negative char, which a byte of an
                // accented letter can be.
                return text.size() == 2 && std::isdigit(static_cast<unsigned char>(text[0])) &&
                               std::isdigit(static_cast<unsigned char>(text[1]))
                           ? std::string()
                           : Message<TDfeText::UfAutorDigits>(text);
            },
            ""))
        ->type_name("DOIS-DÍGITOS");
    command
        .add_option("--dfe-url", options.Url,
                    "o endereço do serviço NFeDistribuicaoDFe; sem ele, o publicado pela SEFAZ para o ambiente")
        ->type_name("URL");
    command
        .add_option("--dfe-event-url", options.EventUrl,
                    "o endereço do serviço NFeRecepcaoEvento4 do Ambiente Nacional, que recebe as manifestações; sem "
                    "ele, o publicado pela SEFAZ para o ambiente")
        ->type_name("URL");
    // The emptied description keeps the validator's own text out of the help, leaving just the
    // type name; the ranges below do the same.
    command
        .add_option("--dfe-ca-bundle", options.CaBundle,
                    "o arquivo PEM com a cadeia ICP-Brasil contra a qual o certificado da SEFAZ é verificado")
        ->type_name("ARQUIVO")
        ->check(CLI::ExistingFile.description(""));
    command.add_option("--dfe-schema-dir", options.SchemaDir, "a pasta dos schemas (XSD) da SEFAZ")
        ->capture_default_str()
        ->type_name("PASTA");
    // Both ends of the range are included: 1 and 600 pass, 0 and 601 are refused.
    command.add_option("--dfe-connect-timeout", options.ConnectTimeoutSeconds, "segundos para conectar à SEFAZ")
        ->capture_default_str()
        ->type_name("SEGUNDOS")
        ->check(CLI::Range(1u, 600u).description(""));
    command.add_option("--dfe-timeout", options.TimeoutSeconds, "segundos para uma consulta inteira à SEFAZ")
        ->capture_default_str()
        ->type_name("SEGUNDOS")
        ->check(CLI::Range(1u, 3600u).description(""));
}

TDfeSettings DfeSettingsOf(const TDfeOptions& options) {
    // Tested here because the option is not marked as required: a command that shares these
    // options can then be parsed without a UF and fail only if it asks for the settings.
    if (options.UfAutor.empty()) throw EDfeError(EDfeFailure::Setup, Message<TDfeText::UfAutorMissing>());
    TDfeSettings settings;
    settings.Environment = EnvironmentOf(options.Environment);
    settings.UfAutor = options.UfAutor;
    settings.DistributionUrl = options.Url;
    settings.EventReceptionUrl = options.EventUrl;
    settings.CaBundle = options.CaBundle;
    settings.SchemaDir = options.SchemaDir;
    settings.ConnectTimeout = std::chrono::seconds(options.ConnectTimeoutSeconds);
    settings.TotalTimeout = std::chrono::seconds(options.TimeoutSeconds);
    return settings;
}

}  // namespace server
