#include "THostSettings.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace host {

namespace {

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool IsPasswordKey(const std::string& key) {
    return key.find("password") != std::string::npos || key.find("senha") != std::string::npos;
}

class TSettingsFileReader {
public:
    TSettingsFileReader(const std::filesystem::path& path, THostSettings& settings)
        : path_(path), settings_(settings) {}

    void Read() {
        std::ifstream in(path_);
        if (!in) Fail("cannot be read");
        std::string raw;
        while (std::getline(in, raw)) {
            ++line_;
            ReadLine(Trim(raw));
        }
        if (settings_.Trust.PlainTcp && (!settings_.Trust.CaFile.empty() || !settings_.Trust.PinnedSha256.empty()))
            Fail("plain-tcp = yes leaves the server unchecked: it cannot go with ca-file or pin-sha256");
    }

private:
    void ReadLine(const std::string& text) {
        if (text.empty() || text[0] == ';' || text[0] == '#') return;
        if (text.front() == '[') {
            if (text.back() != ']') Fail("a section needs a closing ']': " + text);
            section_ = Trim(text.substr(1, text.size() - 2));
            if (section_ != "server" && section_ != "operator")
                Fail("unknown section [" + section_ + "] (known: [server], [operator])");
            return;
        }
        const auto equals = text.find('=');
        if (equals == std::string::npos) Fail("expected 'key = value', found: " + text);
        Set(Trim(text.substr(0, equals)), Trim(text.substr(equals + 1)));
    }

    void Set(const std::string& key, const std::string& value) {
        if (IsPasswordKey(key))
            Fail("'" + key +
                 "': passwords are never kept in settings files; remove it "
                 "(the host asks for the password at login, or reads it with --password-stdin)");
        if (section_.empty()) Fail("'" + key + "' must be inside a [server] or [operator] section");
        if (section_ == "server" && key == "host") {
            if (value.empty()) Fail("host is empty");
            NameServers(key);
            settings_.Servers = {{value, std::nullopt}};
        } else if (section_ == "server" && key == "server") {
            NameServers(key);
            settings_.Servers.push_back(ServerEntry(value));
        } else if (section_ == "server" && key == "port") {
            settings_.ServerPort = ParsePort(value, Where() + ": port");
        } else if (section_ == "server" && key == "order") {
            if (value != "listed" && value != "random") Fail("order: '" + value + "' is neither listed nor random");
            settings_.Order = value == "random" ? TServerOrder::Random : TServerOrder::Listed;
        } else if (section_ == "server" && key == "pin-sha256") {
            const auto fingerprint = NormalisedFingerprint(value);
            if (!fingerprint) Fail("pin-sha256: '" + value + "' is not a SHA-256 fingerprint (64 hex digits)");
            if (!pinsNamed_) settings_.Trust.PinnedSha256.clear();
            pinsNamed_ = true;
            settings_.Trust.PinnedSha256.push_back(*fingerprint);
        } else if (section_ == "server" && key == "ca-file") {
            if (value.empty()) Fail("ca-file is empty");
            settings_.Trust.CaFile = value;
        } else if (section_ == "server" && key == "plain-tcp") {
            if (value != "yes" && value != "no") Fail("plain-tcp: '" + value + "' is neither yes nor no");
            settings_.Trust.PlainTcp = value == "yes";
        } else if (section_ == "operator" && key == "login") {
            settings_.Login = value;
        } else {
            Fail("unknown key '" + key + "' in [" + section_ + "]");
        }
    }

    // The first key of this file that names servers drops those of the
    // files before; host names one, server lines a list, never both.
    void NameServers(const std::string& key) {
        if (serversNamedBy_.empty()) settings_.Servers.clear();
        if (!serversNamedBy_.empty() && serversNamedBy_ != key)
            Fail("'" + key + "' after '" + serversNamedBy_ +
                 "': name one server with host, or several with one server line each");
        serversNamedBy_ = key;
    }

    // "host", "host:port" or "[IPv6 address]:port".
    TServerEntry ServerEntry(const std::string& value) const {
        const auto bad = [&](const std::string& why) {
            Fail("server: '" + value + "' " + why + " (write host:port, host, or [IPv6 address]:port)");
        };
        if (value.empty() || value.find_first_of(" \t") != std::string::npos) bad("is not a server");
        std::string host = value, port;
        if (value.front() == '[') {
            const auto close = value.find(']');
            if (close == std::string::npos) bad("has no closing ']'");
            host = value.substr(1, close - 1);
            if (close + 1 < value.size()) {
                if (value[close + 1] != ':') bad("has something else than :port after ']'");
                port = value.substr(close + 2);
            }
        } else if (const auto colon = value.find(':');
                   colon != std::string::npos && value.find(':', colon + 1) == std::string::npos) {
            host = value.substr(0, colon);
            port = value.substr(colon + 1);
        }
        if (host.empty()) bad("has no host");
        if (port.empty() && value.back() == ':') bad("has no port after ':'");
        return {host, port.empty() ? std::nullopt : std::optional(ParsePort(port, Where() + ": server"))};
    }

    std::string Where() const { return path_.string() + ":" + std::to_string(line_); }
    [[noreturn]] void Fail(const std::string& message) const {
        throw ESettingsError("settings file " + Where() + ": " + message);
    }

    const std::filesystem::path& path_;
    THostSettings& settings_;
    std::string section_;
    int line_ = 0;
    std::string serversNamedBy_;  // "host" or "server", once this file has named servers
    bool pinsNamed_ = false;
};

}  // namespace

std::filesystem::path DefaultSettingsPath() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "pendencias" / "host.ini";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : ".") / ".config" / "pendencias" / "host.ini";
}

std::vector<std::filesystem::path> SystemSettingsPaths() {
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    const std::string list = dirs ? dirs : "";
    std::vector<std::filesystem::path> paths;
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        // Relative entries are ignored, as the XDG base-directory rules say.
        if (list[start] == '/')
            paths.insert(paths.begin(),
                         std::filesystem::path(list.substr(start, end - start)) / "pendencias" / "host.ini");
        start = end + 1;
    }
    if (paths.empty()) paths.push_back("/etc/xdg/pendencias/host.ini");
    return paths;
}

void ReadSettingsFile(const std::filesystem::path& path, THostSettings& settings) {
    TSettingsFileReader(path, settings).Read();
}

std::uint16_t ParsePort(const std::string& text, const std::string& what) {
    const bool digits = !text.empty() && text.size() <= 5 && text.find_first_not_of("0123456789") == std::string::npos;
    const long value = digits ? std::stol(text) : 0;
    if (value < 1 || value > 65535) throw ESettingsError(what + ": '" + text + "' is not a port number (1 to 65535)");
    return static_cast<std::uint16_t>(value);
}

}  // namespace host
