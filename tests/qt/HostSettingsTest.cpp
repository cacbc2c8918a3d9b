// The host's settings file and command line: what is taken, what is refused
// and how each error names its source.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "TTempDir.h"
#include "host/THostOptions.h"
#include "host/THostSettings.h"

namespace {

// Feeds real files in a temporary folder to the host's settings reader and command line parser,
// and compares the values or messages that come out. ReadSettingsFile is tested directly: it fills
// a THostSettings or throws ESettingsError. ParseHostCommandLine reads the files itself, lays the
// options over them and gives either Options or an exit code. Write reuses one host.ini, so a
// second call replaces the first text, and a file has to be parsed before the next one is written.
// Tests that depend on the XDG variables change them for the process through TEnvironmentScope,
// which restores them.
class HostSettingsTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no test sees the files of another.
    TTempDir dir{"host-settings-"};
    // The fixed file name matters to the tests of messages, which look for "host.ini:2:" and the
    // like.
    std::filesystem::path Write(const std::string& text) {
        const auto path = dir.Path() / "host.ini";
        std::ofstream(path) << text;
        return path;
    }
    // Puts the program's name first, as main receives it. The pointers borrow from the strings in
    // args, which is held by value and so lives until the parse is over.
    host::THostCommandLine Parse(std::vector<std::string> args) {
        std::vector<const char*> argv{"pendencias-host"};
        for (const auto& a : args) argv.push_back(a.c_str());
        return host::ParseHostCommandLine(static_cast<int>(argv.size()), argv.data());
    }
};

TEST_F(HostSettingsTest, ReadsServerAndOperator) {
    host::THostSettings settings;
    // The text mixes what the reader has to tolerate: both comment signs, an empty line, an
    // indented key, spaces around '=' or none, and a space after the value.
    host::ReadSettingsFile(
        Write("; demo\n[server]\n  host = 10.1.2.3 \nport=2111\n\n# who\n[operator]\nlogin = demo\n"), settings);
    // The section's port is kept apart from the entry, whose own port stays empty. The two are
    // joined only when the command line is parsed, so that --port can still replace the section's.
    EXPECT_EQ(settings.Servers, (std::vector<host::TServerEntry>{{"10.1.2.3", std::nullopt}}));
    EXPECT_EQ(settings.ServerPort, 2111);
    EXPECT_EQ(settings.Order, TServerOrder::Listed);
    EXPECT_EQ(settings.Login, "demo");
    EXPECT_FALSE(settings.Trust.PlainTcp) << "TLS unless the file says otherwise";
}

TEST_F(HostSettingsTest, ReadsHowTheServerIsChecked) {
    const std::string pin(64, 'a');
    // The stored form is upper case in pairs with colons: "AA" and 31 times ":AA" make 32 pairs,
    // the 64 digits of the pin. The file gives them in lower case, unbroken and behind "sha256:".
    const std::string shown = "AA" + [] {
        std::string rest;
        for (int i = 1; i < 32; ++i) rest += ":AA";
        return rest;
    }();
    host::THostSettings settings;
    host::ReadSettingsFile(Write("[server]\npin-sha256 = sha256:" + pin + "\nca-file = /etc/ca.pem\n"), settings);
    EXPECT_EQ(settings.Trust.PinnedSha256, std::vector<std::string>{shown});
    EXPECT_EQ(settings.Trust.CaFile, "/etc/ca.pem");
    // A fresh object keeps the pin and the CA file read above out of this case, since plain-tcp
    // contradicts a check of the server.
    host::THostSettings plain;
    host::ReadSettingsFile(Write("[server]\nplain-tcp = yes\n"), plain);
    EXPECT_TRUE(plain.Trust.PlainTcp);
}

TEST_F(HostSettingsTest, RefusesWhatItCannotUseNamingFileAndLine) {
    const struct {
        std::string Text;
        std::string Message;
    } cases[] = {
        {"[server]\nport = 70000\n", "host.ini:2: port: '70000' não é um número de porta"},
        {"[server]\nport = 21a\n", "'21a' não é um número de porta"},
        {"[server]\nhots = x\n", "host.ini:2: chave desconhecida 'hots' em [server]"},
        {"[servidor]\n", "host.ini:1: seção desconhecida [servidor]"},
        {"[operator]\npassword = x\n", "host.ini:2: 'password': senhas nunca ficam em arquivos de configurações"},
        {"[server]\nhost\n", "host.ini:2: esperava 'chave = valor'"},
        {"login = demo\n", "deve estar dentro de uma seção [server] ou [operator]"},
        {"[server\n", "uma seção precisa de um ']' de fechamento"},
        {"[server]\npin-sha256 = AB:CD\n", "host.ini:2: pin-sha256: 'AB:CD' não é uma impressão digital SHA-256"},
        {"[server]\nplain-tcp = sim\n", "host.ini:2: plain-tcp: 'sim' não é yes nem no"},
        {"[server]\nplain-tcp = yes\nca-file = /ca.pem\n", "plain-tcp = yes deixa o servidor sem verificação"},
        {"[server]\nserver = a b:2111\n", "host.ini:2: server: 'a b:2111' não é um servidor"},
        {"[server]\nserver = a:\n", "server: 'a:' não tem porta depois de ':'"},
        {"[server]\nserver = :2111\n", "server: ':2111' não tem host"},
        {"[server]\nserver = [::1\n", "server: '[::1' não tem o ']' de fechamento"},
        {"[server]\nserver = []:2111\n", "server: '[]:2111' não tem host"},
        {"[server]\nserver = [::1]2111\n", "tem depois de ']' outra coisa que não :porta"},
        {"[server]\nserver = a:99999\n", "host.ini:2: server: '99999' não é um número de porta"},
        {"[server]\nhost = a\nserver = b\n", "host.ini:3: 'server' depois de 'host': nomeie um servidor com host"},
        {"[server]\norder = aleatoria\n", "host.ini:2: order: 'aleatoria' não é listed nem random"},
    };
    for (const auto& c : cases) {
        host::THostSettings settings;
        // The message has to be examined, so the exception is caught by hand. ADD_FAILURE runs
        // only if nothing was thrown, and an exception of another type is not caught here and
        // fails the test.
        try {
            host::ReadSettingsFile(Write(c.Text), settings);
            ADD_FAILURE() << "accepted: " << c.Text;
        } catch (const host::ESettingsError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
    }
    // A file that cannot be read has no line to point at.
    host::THostSettings settings;
    const std::filesystem::path missing = dir.Path() / "missing.ini";
    try {
        host::ReadSettingsFile(missing, settings);
        ADD_FAILURE() << "accepted: " << missing;
    } catch (const host::ESettingsError& e) {
        // Compared whole and not by fragment, which also shows that no line number slipped in.
        EXPECT_EQ(std::string(e.what()),
                  "arquivo de configurações " + missing.string() + ": não pode ser lido: arquivo ou pasta inexistente");
    }
}

TEST_F(HostSettingsTest, CommandLineOverridesTheFile) {
    const auto config = Write("[server]\nhost = a.example\nport = 2000\n[operator]\nlogin = ana\n").string();
    // The options replace the port and the login, while the host, which no option names, stays the
    // file's.
    auto parsed = Parse({"--config", config, "--port", "3000", "--login", "bia"});
    ASSERT_TRUE(parsed.Options);
    // Options.Servers holds finished addresses, each with a port, unlike Settings.Servers, where
    // an entry may lack one.
    EXPECT_EQ(parsed.Options->Servers, (std::vector<TServerAddress>{{"a.example", 3000}}));
    EXPECT_EQ(parsed.Options->Settings.Login, "bia");
    EXPECT_FALSE(parsed.Options->OpenOnStart);

    // --password-stdin has to be there, because rendering without it is refused. OpenOnStart was
    // not asked for; it follows from --render-png.
    parsed = Parse({"--config", config, "--render-png", "x.png", "--password-stdin"});
    ASSERT_TRUE(parsed.Options);
    EXPECT_TRUE(parsed.Options->OpenOnStart) << "rendering opens the screen";
}

TEST_F(HostSettingsTest, ReadsSeveralServersEachWithTheSectionsPortOrItsOwn) {
    const std::string pinA(64, 'a'), pinB(64, 'b');
    // Two entries carry a port and two do not, so app1.empresa and ::1 take the section's 2111.
    // The brackets part an IPv6 address's own colons from the one before the port, and they are
    // gone from the parsed address.
    const auto config = Write(
                            "[server]\nport = 2111\norder = random\nserver = app1.empresa\n"
                            "server = 10.0.0.6:2112\nserver = [2001:db8::7]:2113\nserver = [::1]\n"
                            "pin-sha256 = " +
                            pinA + "\npin-sha256 = " + pinB + "\n")
                            .string();
    auto parsed = Parse({"--config", config});
    ASSERT_TRUE(parsed.Options);
    // The addresses come in the file's order although it asks for random: parsing records the
    // order wanted and does not shuffle.
    EXPECT_EQ(parsed.Options->Servers,
              (std::vector<TServerAddress>{
                  {"app1.empresa", 2111}, {"10.0.0.6", 2112}, {"2001:db8::7", 2113}, {"::1", 2111}}));
    EXPECT_EQ(parsed.Options->Settings.Order, TServerOrder::Random);
    // Within one file, repeated pins add up; a later one does not replace the first.
    EXPECT_EQ(parsed.Options->Settings.Trust.PinnedSha256.size(), 2u) << "one pin per server's certificate";

    // --port stands for the section's port; --host for every server.
    parsed = Parse({"--config", config, "--port", "3000"});
    ASSERT_TRUE(parsed.Options);
    EXPECT_EQ(parsed.Options->Servers.front(), (TServerAddress{"app1.empresa", 3000}));
    EXPECT_EQ(parsed.Options->Servers.at(1), (TServerAddress{"10.0.0.6", 2112}));
    parsed = Parse({"--config", config, "--host", "outro"});
    ASSERT_TRUE(parsed.Options);
    // One --host replaces all four entries and takes the section's port, as it has none of its
    // own.
    EXPECT_EQ(parsed.Options->Servers, (std::vector<TServerAddress>{{"outro", 2111}}));

    // A server without a port of its own and no port anywhere.
    EXPECT_FALSE(Parse({"--config", Write("[server]\nserver = a:2111\nserver = b\n").string()}).Options);
}

TEST_F(HostSettingsTest, RefusesCommandLinesThatCannotWork) {
    const auto config = Write("[server]\nport = 2000\n").string();
    EXPECT_FALSE(Parse({"--config", config, "--render-png", "x.png"}).Options) << "nobody to type a password";
    EXPECT_FALSE(Parse({"--config", config, "--password-stdin"}).Options) << "no login";
    EXPECT_FALSE(Parse({"--config", Write("[server]\n").string()}).Options) << "no port";
    // This also shows that --password is not taken as a short form of --password-stdin.
    EXPECT_FALSE(Parse({"--config", config, "--password", "x"}).Options) << "no password option exists";
    EXPECT_EQ(Parse({"--config", config, "--port", "0"}).ExitCode, 2);
}

// The environment variables a test sets, put back as they were.
class TEnvironmentScope {
public:
    // The old value is copied before setenv, which may invalidate the pointer getenv gave. An
    // empty optional marks a variable that was not set, as distinct from one set to nothing. The
    // name is kept as a bare pointer and has to outlive the scope; the callers pass literals.
    void Set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, value.c_str(), 1);
    }
    // Undone from last to first, because a variable may be set twice. The test below sets
    // XDG_CONFIG_DIRS to its folders and later to nothing, which saves first the value from before
    // the test and then the folders. Going backwards ends on the value from before; going forwards
    // would leave the folders in place.
    ~TEnvironmentScope() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            it->second ? setenv(it->first, it->second->c_str(), 1) : unsetenv(it->first);
    }

private:
    // One entry for each call of Set, in call order, so the same name can appear more than once.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(HostSettingsTest, TheUsersFileWinsOverTheSystemWideOnesKeyByKey) {
    // Writes pendencias/host.ini below the folder, the place where the host looks under each XDG
    // folder.
    const auto write = [&](const std::filesystem::path& folder, const std::string& text) {
        std::filesystem::create_directories(dir.Path() / folder / "pendencias");
        std::ofstream(dir.Path() / folder / "pendencias" / "host.ini") << text;
    };
    write("etc-xdg", "[server]\nhost = servidor.empresa\nport = 2111\n[operator]\nlogin = todos\n");
    write("site", "[server]\nport = 2222\n");
    write("home", "[operator]\nlogin = ana\n");
    // Local to the test, so the variables are restored before the fixture removes the folder they
    // point into.
    TEnvironmentScope environment;
    // The list names the most important folder first; relative ones do not count.
    environment.Set("XDG_CONFIG_DIRS",
                    (dir.Path() / "site").string() + ":relative:" + (dir.Path() / "etc-xdg").string());
    // This also keeps the settings of whoever runs the tests out of the result.
    environment.Set("XDG_CONFIG_HOME", (dir.Path() / "home").string());

    auto parsed = Parse({});
    ASSERT_TRUE(parsed.Options);
    EXPECT_EQ(parsed.Options->Servers, (std::vector<TServerAddress>{{"servidor.empresa", 2222}}));
    EXPECT_EQ(parsed.Options->Settings.Login, "ana");

    // A file that names servers, or pins, takes the place of the earlier files' ones.
    const std::string pinA(64, 'a'), pinB(64, 'b');
    write("etc-xdg", "[server]\nserver = app1\nserver = app2\nport = 2111\npin-sha256 = " + pinA + "\n");
    // Lists replace each other whole and are not merged: app1, app2 and pinA disappear, leaving
    // app3 and pinB. The file in home names neither servers nor pins, so it leaves them as they
    // are.
    write("site", "[server]\nserver = app3:2113\npin-sha256 = " + pinB + "\n");
    parsed = Parse({});
    ASSERT_TRUE(parsed.Options);
    EXPECT_EQ(parsed.Options->Servers, (std::vector<TServerAddress>{{"app3", 2113}}));
    // Pins are stored in their normalised form, so the expected one has to go through the same
    // function.
    EXPECT_EQ(parsed.Options->Settings.Trust.PinnedSha256, std::vector<std::string>{*NormalisedFingerprint(pinB)});

    // --config takes the place of them all.
    parsed = Parse({"--config", Write("[server]\nport = 3000\n").string()});
    ASSERT_TRUE(parsed.Options);
    EXPECT_EQ(parsed.Options->Servers, (std::vector<TServerAddress>{{"127.0.0.1", 3000}}));
    EXPECT_EQ(parsed.Options->Settings.Login, "");

    // An empty variable counts as unset and gives the standard folder, /etc/xdg. Only the paths
    // are asked for here; no file is read from there.
    environment.Set("XDG_CONFIG_DIRS", "");
    EXPECT_EQ(host::SystemSettingsPaths(), std::vector<std::filesystem::path>{"/etc/xdg/pendencias/host.ini"});
}

TEST_F(HostSettingsTest, ExitCodesAreTheDocumentedOnesNotTheParsersOwn) {
    // A file that works by itself, so that a refusal below can only come from the options.
    const auto config = Write("[server]\nport = 2000\n").string();
    EXPECT_EQ(Parse({"--version"}).ExitCode, 0);
    EXPECT_EQ(Parse({"--help"}).ExitCode, 0);
    EXPECT_EQ(Parse({"--config", config, "--no-such-option"}).ExitCode, 2);
    EXPECT_EQ(Parse({"--config", config, "--port"}).ExitCode, 2);
}

// The command line library's refusals and help, as the person at the
// terminal reads them: Portuguese, with none of the English they once were.
TEST_F(HostSettingsTest, TheCommandLinesRefusalsAndHelpArePortuguese) {
    const auto config = Write("[server]\nport = 2000\n").string();
    // Portuguese has to appear and English must not. For --help the unwanted text is the heading's
    // word without its accents.
    const struct {
        std::vector<std::string> Args;
        std::string Portuguese, English;
    } cases[] = {
        {{"--config", config, "extra"},
         "pendencias-host: argumento(s) inesperado(s): extra (use --help",
         "not expected"},
        {{"--config", config, "--port"}, "pendencias-host: --port: falta o valor", "required"},
        {{"--config", config, "--login", "a", "--login", "b"},
         "--login foi dado 2 vezes; aceita no máximo 1",
         "At Most"},
        {{"--help"}, "Uso: pendencias-host [OPÇÕES]", "OPCOES"},
    };
    for (const auto& c : cases) {
        // Both streams are captured and joined, so a case does not depend on which one a message
        // goes to. GoogleTest allows one capture per stream at a time, so each round has to fetch
        // its text before the next begins.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Parse(c.Args);
        const std::string shown = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_NE(shown.find(c.Portuguese), std::string::npos) << shown;
        EXPECT_EQ(shown.find(c.English), std::string::npos) << shown;
    }
}

}  // namespace
