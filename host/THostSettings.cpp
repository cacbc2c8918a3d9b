/*
 * Finds the settings files, reads them line by line over one THostSettings, and checks port
 * numbers for both the files and the command line. Each file gets its own reader, which tracks the
 * current section and line and whether this file has already named servers or pins. That is what
 * lets a later file replace an earlier one's lists while repeated lines within one file add up.
 * The first mistake raises ESettingsError, with the lines before it already applied.
 */
#include "THostSettings.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "HostMessages.h"
#include "core/SystemErrorText.h"

namespace host {

namespace {

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Matches anywhere in the key, so "db_password" is caught too. Case counts, but "Password" is
// still refused, as an unknown key.
bool IsPasswordKey(const std::string& key) {
    return key.find("password") != std::string::npos || key.find("senha") != std::string::npos;
}

// Holds references to the path and the settings, so both must outlive the reader; one instance
// reads one file once.
class TSettingsFileReader {
public:
    TSettingsFileReader(const std::filesystem::path& path, THostSettings& settings)
        : path_(path), settings_(settings) {}

    void Read() {
        std::ifstream in(path_);
        // Named without a line: there is none to point at.
        if (!in)
            throw ESettingsError(Message<THostText::SettingsFileFailed>(
                path_.string(), Text(THostText::SettingsUnreadable) + ": " + SystemErrorText(errno)));
        std::string raw;
        while (std::getline(in, raw)) {
            ++line_;
            ReadLine(Trim(raw));
        }
        // Checked after the last line, since the keys may come in either order. It looks at the
        // merged settings, so plain-tcp here also clashes with a pin or CA file kept from a file
        // read earlier.
        if (settings_.Trust.PlainTcp && (!settings_.Trust.CaFile.empty() || !settings_.Trust.PinnedSha256.empty()))
            Fail(Message<THostText::SettingsPlainTcpChecked>("plain-tcp = yes", "ca-file", "pin-sha256"));
    }

private:
    void ReadLine(const std::string& text) {
        if (text.empty() || text[0] == ';' || text[0] == '#') return;
        if (text.front() == '[') {
            // A lone "[" fails here, so the text has at least two characters when the brackets are
            // cut off; "[]" gives an empty name, refused as unknown.
            if (text.back() != ']') Fail(Message<THostText::SettingsSectionNotClosed>(text));
            section_ = Trim(text.substr(1, text.size() - 2));
            if (section_ != "server" && section_ != "operator")
                Fail(Message<THostText::SettingsUnknownSection>(section_, kServerSection, kOperatorSection));
            return;
        }
        const auto equals = text.find('=');
        if (equals == std::string::npos) Fail(Message<THostText::SettingsNotKeyValue>(text));
        // Splits at the first '=', so a value may itself contain that sign.
        Set(Trim(text.substr(0, equals)), Trim(text.substr(equals + 1)));
    }

    void Set(const std::string& key, const std::string& value) {
        // Comes before the section check, so a password key is refused wherever it stands. The
        // message is given the key and not the value, which keeps the password out of the error
        // text.
        if (IsPasswordKey(key)) Fail(Message<THostText::SettingsPassword>(key));
        if (section_.empty()) Fail(Message<THostText::SettingsOutsideSection>(key, kServerSection, kOperatorSection));
        if (section_ == "server" && key == "host") {
            if (value.empty()) Fail(Message<THostText::SettingsEmpty>(key));
            NameServers(key);
            // Assigns instead of adding: a second host line in the same file replaces the first.
            settings_.Servers = {{value, std::nullopt}};
        } else if (section_ == "server" && key == "server") {
            NameServers(key);
            settings_.Servers.push_back(ServerEntry(value));
        } else if (section_ == "server" && key == "port") {
            settings_.ServerPort = ParsePort(value, Where() + ": port");
        } else if (section_ == "server" && key == "order") {
            if (value != "listed" && value != "random")
                Fail(Message<THostText::SettingsNeither>(key, value, "listed", "random"));
            settings_.Order = value == "random" ? TServerOrder::Random : TServerOrder::Listed;
        } else if (section_ == "server" && key == "pin-sha256") {
            const auto fingerprint = NormalisedFingerprint(value);
            if (!fingerprint) Fail(Message<THostText::SettingsNotFingerprint>(key, value));
            // Only the first pin line of a file clears the list. With pins A and B from an earlier
            // file and C and D in this one, the result is C and D.
            if (!pinsNamed_) settings_.Trust.PinnedSha256.clear();
            pinsNamed_ = true;
            settings_.Trust.PinnedSha256.push_back(*fingerprint);
        } else if (section_ == "server" && key == "ca-file") {
            if (value.empty()) Fail(Message<THostText::SettingsEmpty>(key));
            settings_.Trust.CaFile = value;
        } else if (section_ == "server" && key == "plain-tcp") {
            if (value != "yes" && value != "no") Fail(Message<THostText::SettingsNeither>(key, value, "yes", "no"));
            settings_.Trust.PlainTcp = value == "yes";
        } else if (section_ == "operator" && key == "login") {
            settings_.Login = value;
        } else {
            Fail(Message<THostText::SettingsUnknownKey>(key, section_));
        }
    }

    // The first key of this file that names servers drops those of the
    // files before; host names one, server lines a list, never both.
    void NameServers(const std::string& key) {
        if (serversNamedBy_.empty()) settings_.Servers.clear();
        if (!serversNamedBy_.empty() && serversNamedBy_ != key)
            Fail(Message<THostText::SettingsServersTwice>(key, serversNamedBy_, "host", "server"));
        serversNamedBy_ = key;
    }

    // "host", "host:port" or "[IPv6 address]:port".
    TServerEntry ServerEntry(const std::string& value) const {
        // Fail throws, so nothing after a call to bad runs; the index arithmetic below relies on
        // that.
        const auto bad = [&](THostText why) {
            Fail(Message<THostText::SettingsBadServer>("server", value, TextOf(why)));
        };
        if (value.empty() || value.find_first_of(" \t") != std::string::npos) bad(THostText::SettingsNotAServer);
        // Without brackets only a single colon separates a port: "app1:2111" splits, while "::1"
        // has two and stays whole as a host without a port.
        std::string host = value, port;
        if (value.front() == '[') {
            const auto close = value.find(']');
            if (close == std::string::npos) bad(THostText::SettingsNoClosingBracket);
            // For "[::1]:2111" the bracket closes at index 4, so the host is the three characters
            // from 1, "::1", and the port starts at 6.
            host = value.substr(1, close - 1);
            if (close + 1 < value.size()) {
                if (value[close + 1] != ':') bad(THostText::SettingsNotPortAfterBracket);
                port = value.substr(close + 2);
            }
        } else if (const auto colon = value.find(':');
                   colon != std::string::npos && value.find(':', colon + 1) == std::string::npos) {
            host = value.substr(0, colon);
            port = value.substr(colon + 1);
        }
        if (host.empty()) bad(THostText::SettingsNoHost);
        // Tells "app1:" from "app1": both leave the port empty, but only the second may fall back
        // on the shared port.
        if (port.empty() && value.back() == ':') bad(THostText::SettingsNoPortAfterColon);
        return {host, port.empty() ? std::nullopt : std::optional(ParsePort(port, Where() + ": server"))};
    }

    std::string Where() const { return path_.string() + ":" + std::to_string(line_); }
    [[noreturn]] void Fail(const std::string& message) const {
        throw ESettingsError(Message<THostText::SettingsFileFailed>(Where(), message));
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
    // A variable set to an empty string counts as unset.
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
        // For the last entry find gives npos, which min cuts to the list's size; start then passes
        // the end and the loop stops.
        const std::size_t end = std::min(list.find(':', start), list.size());
        // Relative entries are ignored, as the XDG base-directory rules say.
        if (list[start] == '/')
            paths.insert(paths.begin(),
                         std::filesystem::path(list.substr(start, end - start)) / "pendencias" / "host.ini");
        start = end + 1;
    }
    // Also reached when every entry was empty or relative. The result therefore has at least one
    // path, which callers of back() depend on.
    if (paths.empty()) paths.push_back("/etc/xdg/pendencias/host.ini");
    return paths;
}

void ReadSettingsFile(const std::filesystem::path& path, THostSettings& settings) {
    TSettingsFileReader(path, settings).Read();
}

std::uint16_t ParsePort(const std::string& text, const std::string& what) {
    // At most five digits, so stol cannot overflow; signs and spaces are refused. Text that fails
    // becomes 0 and is caught by the range check, as 70000 is.
    const bool digits = !text.empty() && text.size() <= 5 && text.find_first_not_of("0123456789") == std::string::npos;
    const long value = digits ? std::stol(text) : 0;
    if (value < 1 || value > 65535) throw ESettingsError(Message<THostText::SettingsNotAPort>(what, text));
    return static_cast<std::uint16_t>(value);
}

}  // namespace host
