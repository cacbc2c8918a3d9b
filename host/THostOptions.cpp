/*
 * Turns argv into options to run with, or into an exit code. CLI11 first fills a struct of plain
 * strings and flags; Resolve then reads the settings files, lays the command line over them and
 * gives each server a port. A refused command line or setting is printed to standard error and
 * ends as exit code 2.
 */
#include "THostOptions.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <utility>

#include "HostMessages.h"
#include "commandline/CommandLineTexts.h"

namespace host {

namespace {

// The values as typed. An empty string means the option was not given, which is how Resolve knows
// to keep the files' value. CLI11 writes into these members by reference, so the struct must
// outlive the parse.
struct TRawOptions {
    std::string Config, Host, Port, Login, RenderPng, Package;
    bool PasswordStdin = false, OpenOnStart = false;
};

// The exit codes, as --help and docs/server.md give them; CLI11's own codes
// (100 and up) never leave the program.
constexpr int kExitUsage = 2;

void AddOptions(CLI::App& app, TRawOptions& raw) {
    app.footer(Text(THostText::CommandExitCodes) + "\n");
    app.option_defaults()->group(Text(THostText::CommandOptionsGroup));
    app.set_help_flag("-h,--help", Text(THostText::OptionHelp));
    for (const auto& [english, portuguese] : {std::pair{"Usage", THostText::CommandUsageLabel},
                                              {"OPTIONS", THostText::CommandOptionsLabel},
                                              {"TEXT", THostText::CommandTextLabel}})
        app.get_formatter()->label(english, Text(portuguese));
    app.set_version_flag("--version", "pendencias-host " PM_VERSION, Text(THostText::OptionVersion));
    app.add_option("--config", raw.Config,
                   Message<THostText::OptionConfig>(DefaultSettingsPath().string(),
                                                    SystemSettingsPaths().back().string()));
    app.add_option("--host", raw.Host, Text(THostText::OptionHost));
    app.add_option("--port", raw.Port, Text(THostText::OptionPort));
    app.add_option("--login", raw.Login, Text(THostText::OptionLogin));
    app.add_flag("--password-stdin", raw.PasswordStdin, Text(THostText::OptionPasswordStdin));
    app.add_flag("--open-on-start", raw.OpenOnStart, Text(THostText::OptionOpenOnStart));
    app.add_option("--render-png", raw.RenderPng, Text(THostText::OptionRenderPng));
    app.add_option("--package", raw.Package, Text(THostText::OptionPackage));
}

THostOptions Resolve(const TRawOptions& raw) {
    THostOptions options;
    options.ConfigFileGiven = !raw.Config.empty();
    options.ConfigFile = options.ConfigFileGiven ? std::filesystem::path(raw.Config) : DefaultSettingsPath();
    // A file named with --config stands alone: neither the system files nor the user's are read,
    // and failing to open it is an error. Without --config, files that do not exist are passed
    // over.
    if (options.ConfigFileGiven) {
        ReadSettingsFile(options.ConfigFile, options.Settings);
    } else {
        for (const auto& path : SystemSettingsPaths())
            if (std::filesystem::exists(path)) ReadSettingsFile(path, options.Settings);
        if (std::filesystem::exists(options.ConfigFile)) ReadSettingsFile(options.ConfigFile, options.Settings);
    }

    // Replaces the whole server list, and the new entry has no port of its own. With "server =
    // app1:2111" in the file and only --host app2 given, 2111 is gone with its entry, and the
    // section's port or --port must supply one.
    if (!raw.Host.empty()) options.Settings.Servers = {{raw.Host, std::nullopt}};
    // This sets just the shared port: a server listed with its own port keeps it, as the loop
    // below prefers that one.
    if (!raw.Port.empty()) options.Settings.ServerPort = ParsePort(raw.Port, "--port");
    if (!raw.Login.empty()) options.Settings.Login = raw.Login;
    options.PasswordFromStdin = raw.PasswordStdin;
    // Rendering needs the module's screen up, so --render-png implies opening on start.
    options.OpenOnStart = raw.OpenOnStart || !raw.RenderPng.empty();
    if (!raw.RenderPng.empty()) options.RenderPng = raw.RenderPng;
    options.Package = raw.Package;

    for (const TServerEntry& server : options.Settings.Servers) {
        const std::optional<std::uint16_t> port = server.Port ? server.Port : options.Settings.ServerPort;
        if (!port)
            throw ESettingsError(
                options.ConfigFileGiven
                    ? Message<THostText::NoPort>(server.Host, kServerSection, options.ConfigFile.string())
                    : Message<THostText::NoPortNorSystem>(server.Host, kServerSection, options.ConfigFile.string(),
                                                          SystemSettingsPaths().back().string()));
        options.Servers.push_back({server.Host, *port});
    }
    if (options.RenderPng && !options.PasswordFromStdin) throw ESettingsError(Text(THostText::RenderPngNeedsStdin));
    // Checked after the merge, because the login may come from a file as well as from --login.
    if (options.PasswordFromStdin && options.Settings.Login.empty())
        throw ESettingsError(Message<THostText::StdinNeedsLogin>(kOperatorSection, options.ConfigFile.string()));
    return options;
}

}  // namespace

THostCommandLine ParseHostCommandLine(int argc, const char* const* argv) {
    CLI::App app(Text(THostText::CommandDescription), "pendencias-host");
    TRawOptions raw;
    AddOptions(app, raw);
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        // Help and --version are CLI11 "errors" that succeed.
        return {std::nullopt, app.exit(e) == 0 ? 0 : kExitUsage};
    } catch (const CLI::ParseError& e) {
        std::cerr << "pendencias-host: " << Message<THostText::CommandLineRefused>(PortugueseParseMessage(e.what()))
                  << "\n";
        return {std::nullopt, kExitUsage};
    }
    try {
        // Resolve throws on the first setting it cannot use, so options are returned complete or
        // not at all.
        return {Resolve(raw), 0};
    } catch (const ESettingsError& e) {
        std::cerr << "pendencias-host: " << e.what() << "\n";
        return {std::nullopt, kExitUsage};
    }
}

}  // namespace host
