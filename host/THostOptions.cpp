#include "THostOptions.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <utility>

namespace host {

namespace {

struct TRawOptions {
    std::string Config, Host, Port, Login, RenderPng, Package;
    bool PasswordStdin = false, OpenOnStart = false;
};

// The exit codes, as --help and docs/server.md give them; CLI11's own codes
// (100 and up) never leave the program.
constexpr int kExitUsage = 2;
constexpr const char* kExitCodesHelp =
    "Códigos de saída: 0 concluído (também quando o operador fecha o login); 1 falhou (a mensagem diz por "
    "quê); 2 linha de comando ou arquivo de configuração inválido, ou, com --password-stdin, login recusado ou "
    "servidor fora de alcance.\n";

void AddOptions(CLI::App& app, TRawOptions& raw) {
    app.footer(kExitCodesHelp);
    app.option_defaults()->group("Opções");
    app.set_help_flag("-h,--help", "mostra esta ajuda e sai");
    // Without accents where the library aligns columns by bytes.
    for (const auto& [english, portuguese] : {std::pair{"Usage", "Uso"}, {"OPTIONS", "OPCOES"}, {"TEXT", "TEXTO"}})
        app.get_formatter()->label(english, portuguese);
    app.set_version_flag("--version", "pendencias-host " PM_VERSION, "mostra a versão do programa e sai");
    app.add_option("--config", raw.Config,
                   "arquivo de configurações, no lugar dos do sistema e do usuário (padrão: " +
                       DefaultSettingsPath().string() + " sobre " + SystemSettingsPaths().back().string() + ")");
    app.add_option("--host", raw.Host, "o endereço do servidor de aplicação, no lugar dos do arquivo");
    app.add_option("--port", raw.Port, "a porta do servidor de aplicação (dos servidores nomeados sem porta)");
    app.add_option("--login", raw.Login, "o login do operador");
    app.add_flag("--password-stdin", raw.PasswordStdin, "lê a senha do operador da entrada padrão (uma linha)");
    app.add_flag("--open-on-start", raw.OpenOnStart, "abre \"Pendências de Manifestação\" logo depois do login");
    app.add_option("--render-png", raw.RenderPng,
                   "grava a tela neste arquivo PNG quando ela estiver aberta, e fecha "
                   "(implica --open-on-start; exige --password-stdin e um login)");
    app.add_option("--package", raw.Package, "o pacote do módulo (padrão: ao lado do host, senão o instalado)");
}

THostOptions Resolve(const TRawOptions& raw) {
    THostOptions options;
    options.ConfigFileGiven = !raw.Config.empty();
    options.ConfigFile = options.ConfigFileGiven ? std::filesystem::path(raw.Config) : DefaultSettingsPath();
    if (options.ConfigFileGiven) {
        ReadSettingsFile(options.ConfigFile, options.Settings);
    } else {
        for (const auto& path : SystemSettingsPaths())
            if (std::filesystem::exists(path)) ReadSettingsFile(path, options.Settings);
        if (std::filesystem::exists(options.ConfigFile)) ReadSettingsFile(options.ConfigFile, options.Settings);
    }

    if (!raw.Host.empty()) options.Settings.Servers = {{raw.Host, std::nullopt}};
    if (!raw.Port.empty()) options.Settings.ServerPort = ParsePort(raw.Port, "--port");
    if (!raw.Login.empty()) options.Settings.Login = raw.Login;
    options.PasswordFromStdin = raw.PasswordStdin;
    options.OpenOnStart = raw.OpenOnStart || !raw.RenderPng.empty();
    if (!raw.RenderPng.empty()) options.RenderPng = raw.RenderPng;
    options.Package = raw.Package;

    for (const TServerEntry& server : options.Settings.Servers) {
        const std::optional<std::uint16_t> port = server.Port ? server.Port : options.Settings.ServerPort;
        if (!port)
            throw ESettingsError(
                "falta a porta do servidor " + server.Host + ": informe 'port' em [server] de " +
                options.ConfigFile.string() +
                (options.ConfigFileGiven ? "" : " (ou no do sistema, " + SystemSettingsPaths().back().string() + ")") +
                " ou use --port");
        options.Servers.push_back({server.Host, *port});
    }
    if (options.RenderPng && !options.PasswordFromStdin)
        throw ESettingsError("--render-png roda sem uma pessoa: exige --password-stdin");
    if (options.PasswordFromStdin && options.Settings.Login.empty())
        throw ESettingsError("--password-stdin exige um login: use --login ou informe 'login' em [operator] de " +
                             options.ConfigFile.string());
    return options;
}

}  // namespace

THostCommandLine ParseHostCommandLine(int argc, const char* const* argv) {
    CLI::App app("Cliente dos módulos de desktop da empresa", "pendencias-host");
    TRawOptions raw;
    AddOptions(app, raw);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and --version are CLI11 "errors" that succeed.
        return {std::nullopt, app.exit(e) == 0 ? 0 : kExitUsage};
    }
    try {
        return {Resolve(raw), 0};
    } catch (const ESettingsError& e) {
        std::cerr << "pendencias-host: " << e.what() << "\n";
        return {std::nullopt, kExitUsage};
    }
}

}  // namespace host
