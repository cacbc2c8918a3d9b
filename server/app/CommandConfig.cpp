#include "CommandConfig.h"

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

namespace server {

namespace {

bool IsSectionMark(const CLI::ConfigItem& item) { return item.name == "++" || item.name == "--"; }

struct TCommand {
    std::vector<std::string> Path;  // the names from the program down: {"serve"}
    const CLI::App* App;
};

// Every command of app, at any depth.
void CollectCommands(const CLI::App& app, const std::vector<std::string>& path, std::vector<TCommand>& into) {
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
        std::vector<std::string> own = path;
        own.push_back(command->get_name());
        into.push_back({own, command});
        CollectCommands(*command, own, into);
    }
}

std::vector<TCommand> Commands(const CLI::App& app) {
    std::vector<TCommand> commands;
    CollectCommands(app, {}, commands);
    return commands;
}

std::string Joined(const std::vector<std::string>& path) {
    std::string text;
    for (const std::string& name : path) text += (text.empty() ? "" : ".") + name;
    return text;
}

// A section that names no command, or a key that is no option of its
// command: said in the file's own terms rather than CLI11's.
void CheckSectionKey(const std::vector<TCommand>& commands, const CLI::ConfigItem& item) {
    const std::string section = Joined(item.parents);
    std::string known;
    for (const TCommand& command : commands) {
        known += (known.empty() ? "" : ", ") + Joined(command.Path);
        if (command.Path != item.parents) continue;
        if (IsSectionMark(item) || command.App->get_option_no_throw("--" + item.name)) return;
        throw CLI::ConfigError("[" + section + "] " + item.name + ": o comando " + section + " não tem essa opção (" +
                               section + " --help lista as opções)");
    }
    throw CLI::ConfigError("seção [" + section + "]: não há comando com esse nome (comandos: " + known + ")");
}

// A copy of a key before the sections for each command that has its option;
// none when no command has it.
std::vector<CLI::ConfigItem> SpreadOverCommands(const std::vector<TCommand>& commands, const CLI::ConfigItem& item) {
    std::vector<CLI::ConfigItem> copies;
    for (const TCommand& command : commands) {
        if (!command.App->get_option_no_throw("--" + item.name)) continue;
        CLI::ConfigItem copy = item;
        copy.parents = command.Path;
        copies.push_back(std::move(copy));
    }
    return copies;
}

// Where a line's comment starts: its first '#' outside the quotes that
// may enclose its value (name = "Empresa #1"); npos when it has none. A
// quote inside an unquoted value (Empresa D'Ávila) encloses nothing.
std::size_t CommentStart(const std::string& line) {
    std::size_t from = 0;
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) {
        const std::size_t value = line.find_first_not_of(" \t", equals + 1);
        if (value != std::string::npos && (line[value] == '"' || line[value] == '\'')) {
            const std::size_t closing = line.find(line[value], value + 1);
            if (closing == std::string::npos) return std::string::npos;
            from = closing + 1;
        }
    }
    return line.find('#', from);
}

// The file without its comments. CLI11 cuts a line at its first '#' even
// inside quotes, which would store name = "Empresa #1" as "Empresa.
std::string WithoutComments(std::istream& input) {
    std::string text;
    for (std::string line; std::getline(input, line);) {
        if (const std::size_t comment = CommentStart(line); comment != std::string::npos) line.erase(comment);
        text += line + "\n";
    }
    return text;
}

// Whether an option the command line gave excludes the one the item sets:
// then the command line wins and the item is left out (--plain-tcp over a
// certificate the file names).
bool OverruledByCommandLine(const std::vector<TCommand>& commands, const CLI::ConfigItem& item) {
    for (const TCommand& command : commands) {
        if (command.Path != item.parents) continue;
        const CLI::Option* option = command.App->get_option_no_throw("--" + item.name);
        if (!option) return false;
        for (const CLI::Option* excluded : option->get_excludes())
            if (excluded->count() > 0) return true;
        return false;
    }
    return false;
}

// Whether the command line gave the option the item sets, so that the
// file's value is not taken.
bool GivenOnCommandLine(const CLI::App& app, const std::vector<TCommand>& commands, const CLI::ConfigItem& item) {
    const CLI::App* owner = &app;
    for (const TCommand& command : commands)
        if (command.Path == item.parents) owner = command.App;
    const CLI::Option* option = owner->get_option_no_throw("--" + item.name);
    return option && option->count() > 0;
}

}  // namespace

TCommandConfig::TCommandConfig(const CLI::App& app) : app_(app) {
    // Comments are cut by WithoutComments, which knows quotes.
    commentChar = '\0';
}

std::vector<CLI::ConfigItem> TCommandConfig::from_config(std::istream& input) const {
    std::istringstream text(WithoutComments(input));
    std::vector<CLI::ConfigItem> items = CLI::ConfigBase::from_config(text);
    const std::vector<TCommand> commands = Commands(app_);
    for (const CLI::ConfigItem& item : items)
        if (!item.parents.empty()) CheckSectionKey(commands, item);
    // CLI11 keeps the first value an option gets, so the copies go last:
    // a command's own section comes first and wins.
    std::vector<CLI::ConfigItem> spread;
    std::erase_if(items, [&](const CLI::ConfigItem& item) {
        if (!item.parents.empty() || IsSectionMark(item) || app_.get_option_no_throw("--" + item.name)) return false;
        std::vector<CLI::ConfigItem> copies = SpreadOverCommands(commands, item);
        if (copies.empty())
            throw CLI::ConfigError("'" + item.name + "': não é opção do programa nem de nenhum comando");
        spread.insert(spread.end(), copies.begin(), copies.end());
        return true;
    });
    const std::size_t own = items.size();
    items.insert(items.end(), spread.begin(), spread.end());
    taken_.clear();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const CLI::ConfigItem& item = items[i];
        if (IsSectionMark(item) || GivenOnCommandLine(app_, commands, item) || OverruledByCommandLine(commands, item))
            continue;
        const bool copy = i >= own;
        const auto sameKey = [&](const TTaken& taken) {
            return taken.Item.name == item.name && taken.Item.parents == item.parents;
        };
        // A copy is not taken where the command's section has the key.
        if (!copy || std::none_of(taken_.begin(), taken_.end(), sameKey)) taken_.push_back({item, copy});
    }
    std::erase_if(items, [&](const CLI::ConfigItem& item) { return OverruledByCommandLine(commands, item); });
    return items;
}

std::string TCommandConfig::PlaceOf(const std::string& message) const {
    // CLI11 names the option first: "--port: Value ..." or "Could not
    // convert: --port = abc".
    const std::size_t dashes = message.find("--");
    if (dashes == std::string::npos) return "";
    const std::size_t end = message.find_first_of(" :=", dashes);
    const std::string name = message.substr(dashes + 2, end == std::string::npos ? end : end - dashes - 2);
    const TTaken* place = nullptr;
    for (const TTaken& taken : taken_) {
        if (taken.Item.name != name) continue;
        if (!place) place = &taken;
        for (const std::string& input : taken.Item.inputs)
            if (!input.empty() && message.find(input) != std::string::npos) place = &taken;
    }
    if (!place) return "";
    if (place->BeforeSections || place->Item.parents.empty()) return "chave " + name + " (antes das seções)";
    return "seção [" + Joined(place->Item.parents) + "], chave " + name;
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
