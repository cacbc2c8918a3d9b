#include "THostOptions.h"

#include <CLI/CLI.hpp>
#include <iostream>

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
    app.set_version_flag("--version", "pendencias-host " PM_VERSION, "mostra a versão do programa e sai");
    app.add_option("--config", raw.Config,
                   "settings file, in place of the system-wide ones and the user's (default: " +
                       DefaultSettingsPath().string() + " over " + SystemSettingsPaths().back().string() + ")");
    app.add_option("--host", raw.Host, "application server host");
    app.add_option("--port", raw.Port, "application server port");
    app.add_option("--login", raw.Login, "operator login");
    app.add_flag("--password-stdin", raw.PasswordStdin, "read the operator's password from standard input (one line)");
    app.add_flag("--open-on-start", raw.OpenOnStart, "open \"Pendências de Manifestação\" right after login");
    app.add_option("--render-png", raw.RenderPng,
                   "render the screen into this PNG file once it is up, then close "
                   "(implies --open-on-start; needs --password-stdin and a login)");
    app.add_option("--package", raw.Package, "the module package (default: beside the host, else the installed one)");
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

    if (!raw.Host.empty()) options.Settings.ServerHost = raw.Host;
    if (!raw.Port.empty()) options.Settings.ServerPort = ParsePort(raw.Port, "--port");
    if (!raw.Login.empty()) options.Settings.Login = raw.Login;
    options.PasswordFromStdin = raw.PasswordStdin;
    options.OpenOnStart = raw.OpenOnStart || !raw.RenderPng.empty();
    if (!raw.RenderPng.empty()) options.RenderPng = raw.RenderPng;
    options.Package = raw.Package;

    if (!options.Settings.ServerPort)
        throw ESettingsError(
            "no server port: set 'port' in [server] of " + options.ConfigFile.string() +
            (options.ConfigFileGiven ? "" : " (or of the system-wide " + SystemSettingsPaths().back().string() + ")") +
            " or pass --port");
    if (options.RenderPng && !options.PasswordFromStdin)
        throw ESettingsError("--render-png runs without a person: it needs --password-stdin");
    if (options.PasswordFromStdin && options.Settings.Login.empty())
        throw ESettingsError(
            "--password-stdin needs a login: pass --login or set 'login' in "
            "[operator] of " +
            options.ConfigFile.string());
    return options;
}

}  // namespace

THostCommandLine ParseHostCommandLine(int argc, const char* const* argv) {
    CLI::App app("Host client of the company's desktop modules", "pendencias-host");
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
