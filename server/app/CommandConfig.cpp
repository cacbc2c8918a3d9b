#include "CommandConfig.h"

#include <memory>

namespace server {

namespace {

bool IsSectionMark(const CLI::ConfigItem& item) { return item.name == "++" || item.name == "--"; }

std::vector<const CLI::App*> Commands(const CLI::App& app) {
    return app.get_subcommands([](const CLI::App*) { return true; });
}

// A section that names no command, or a key that is no option of its
// command: said in the file's own terms rather than CLI11's.
void CheckSectionKey(const CLI::App& app, const CLI::ConfigItem& item) {
    const std::string& section = item.parents.front();
    std::string known;
    for (const CLI::App* command : Commands(app)) {
        if (command->get_name() != section) {
            known += (known.empty() ? "" : ", ") + command->get_name();
            continue;
        }
        if (item.parents.size() == 1 && (IsSectionMark(item) || command->get_option_no_throw("--" + item.name))) return;
        throw CLI::ConfigError("[" + section + "] " + item.name + ": o comando " + section + " não tem essa opção (" +
                               section + " --help lista as opções)");
    }
    throw CLI::ConfigError("seção [" + section + "]: não há comando com esse nome (comandos: " + known + ")");
}

// A copy of a key before the sections for each command that has its option;
// none when no command has it.
std::vector<CLI::ConfigItem> SpreadOverCommands(const CLI::App& app, const CLI::ConfigItem& item) {
    std::vector<CLI::ConfigItem> copies;
    for (const CLI::App* command : Commands(app)) {
        if (!command->get_option_no_throw("--" + item.name)) continue;
        CLI::ConfigItem copy = item;
        copy.parents = {command->get_name()};
        copies.push_back(std::move(copy));
    }
    return copies;
}

}  // namespace

std::vector<CLI::ConfigItem> TCommandConfig::from_config(std::istream& input) const {
    std::vector<CLI::ConfigItem> items = CLI::ConfigBase::from_config(input);
    for (const CLI::ConfigItem& item : items)
        if (!item.parents.empty()) CheckSectionKey(app_, item);
    // CLI11 keeps the first value an option gets, so the copies go last:
    // a command's own section comes first and wins.
    std::vector<CLI::ConfigItem> spread;
    std::erase_if(items, [&](const CLI::ConfigItem& item) {
        if (!item.parents.empty() || IsSectionMark(item) || app_.get_option_no_throw("--" + item.name)) return false;
        std::vector<CLI::ConfigItem> copies = SpreadOverCommands(app_, item);
        if (copies.empty())
            throw CLI::ConfigError("'" + item.name + "': não é opção do programa nem de nenhum comando");
        spread.insert(spread.end(), copies.begin(), copies.end());
        return true;
    });
    items.insert(items.end(), spread.begin(), spread.end());
    return items;
}

void AddConfigFile(CLI::App& app, const std::string& defaultFile) {
    app.config_formatter(std::make_shared<TCommandConfig>(app));
    app.allow_config_extras(CLI::config_extras_mode::error);
    app.set_config("--config", defaultFile,
                   "arquivo de configuração: chaves com os nomes das opções, em uma seção por comando "
                   "(padrão: " +
                       defaultFile + ", quando existe; docs/server.md)");
}

}  // namespace server
