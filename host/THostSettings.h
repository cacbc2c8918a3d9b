#pragma once
// Where the host finds the application server and who the operator is: a
// settings file, then the command line over it. The operator's password is
// never a setting: it is asked at login (or read from standard input for
// scripted runs) and lives only in the framework session's memory.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "net/TServerList.h"

namespace host {

// The settings file's two sections, as its mistakes name them.
inline constexpr const char* kServerSection = "[server]";
inline constexpr const char* kOperatorSection = "[operator]";

// A settings file or a command-line value could not be used; the message
// names the file, the line and the value.
class ESettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A server as the settings name it: with a port of its own, or without one
// (then the [server] section's port, or --port, is its port).
struct TServerEntry {
    std::string Host;
    std::optional<std::uint16_t> Port;
    bool operator==(const TServerEntry&) const = default;
};

struct THostSettings {
    // The servers in the order named; the desktop works with one at a time
    // and moves on to the next when it cannot (net/TServerList.h).
    std::vector<TServerEntry> Servers{{"127.0.0.1", std::nullopt}};
    std::optional<std::uint16_t> ServerPort;
    TServerTrust Trust;  // TLS with the system's authorities unless the file says otherwise
    TServerOrder Order = TServerOrder::Listed;
    std::string Login;
};

// The user's settings file, read when no --config is given:
// $XDG_CONFIG_HOME/pendencias/host.ini, else ~/.config/pendencias/host.ini.
std::filesystem::path DefaultSettingsPath();

// The system-wide settings files, read before the user's so that the user's
// keys win: pendencias/host.ini in each folder of $XDG_CONFIG_DIRS (default
// /etc/xdg), the least important first (the list names the most important
// first).
std::vector<std::filesystem::path> SystemSettingsPaths();

// Reads an INI-like file over settings:
//   [server]   host = 127.0.0.1   port = 2111
//              server = app1.example:2111   (several: one line each, in
//              server = app2.example         the order tried; without a
//                                            port, the section's port)
//              order = listed | random      (random: each desktop shuffles
//                                            the servers once, at start)
//              pin-sha256 = AB:CD:...   (a server certificate's SHA-256; one
//                                        line per certificate taken)
//              ca-file = /etc/pendencias/ca.pem
//              plain-tcp = yes          (no TLS: loopback and tests only)
//   [operator] login = demo
// A file that names servers (host, or server lines) replaces the servers
// of the files read before it, and one with pin-sha256 lines their pins.
// Lines starting with ';' or '#' are comments. An unknown section or key, a
// line that is not "key = value", a bad port, server or fingerprint, host
// and server lines in one file, plain-tcp with a pin or a CA file, or a
// password key (passwords are never stored in files) raises ESettingsError
// naming file and line.
void ReadSettingsFile(const std::filesystem::path& path, THostSettings& settings);

// A port number from its text: 1 to 65535; ESettingsError naming what
// (e.g. "--port") and the text otherwise.
std::uint16_t ParsePort(const std::string& text, const std::string& what);

}  // namespace host
