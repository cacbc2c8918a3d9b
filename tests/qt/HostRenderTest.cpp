// The whole path as the run script takes it without a display: a real
// server seeded with the demo, the host logging in from standard input,
// loading the module, and rendering the screen to a PNG kept as an artifact.
#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TChildProcess.h"
#include "TServerProcess.h"
#include "TTestCertificate.h"
#include "UnusedPort.h"

namespace {

// The settings the host reads, as a person would write them.
// port: another than the server's, for a server that is not there; trust:
// how the host checks the server.
std::string WriteConfig(const TServerProcess& server, int port = 0, const std::string& trust = "plain-tcp = yes") {
    // The port keeps the files of one server apart: the default gives host-0.ini, port 45001 gives
    // host-45001.ini. A second call with the same server and port overwrites the first file.
    const auto path = server.Dir() / ("host-" + std::to_string(port) + ".ini");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a host is started on it. The trust line has to stay above [operator], since it
    // belongs to [server].
    std::ofstream(path) << "[server]\nhost = 127.0.0.1\nport = " << (port ? port : server.Port()) << "\n"
                        << trust << "\n[operator]\nlogin = " << DemoLogin << "\n";
    return path.string();
}

const std::string BinDir = PM_BIN_DIR;
const std::filesystem::path Artifacts = PM_ARTIFACTS_DIR;

TEST(HostRenderTest, RendersTheScreenWithDemoData) {
    TServerProcess server(BinDir + "/pendencias-server");
    std::filesystem::create_directories(Artifacts);
    const std::filesystem::path png = Artifacts / "host-screen.png";
    // The artifacts folder outlives a run, and a picture left from an earlier one would satisfy
    // the checks below even if this host wrote nothing.
    std::filesystem::remove(png);

    // The password goes in by standard input, ended by a newline, and not as an argument. The
    // offscreen platform lets Qt draw without a display.
    TChildProcess host(BinDir + "/pendencias-host",
                       {"--config", WriteConfig(server), "--password-stdin", "--render-png", png.string()},
                       std::string(DemoPassword) + "\n", {{"QT_QPA_PLATFORM", "offscreen"}});
    // The result is empty when the host has not finished in time, hence the ASSERT before it is
    // dereferenced.
    const auto code = host.Wait(std::chrono::seconds(60));
    ASSERT_TRUE(code) << "the host did not finish";
    EXPECT_EQ(*code, 0) << host.Err();
    EXPECT_NE(host.Out().find("tela \"Pendências de Manifestação\" gravada em"), std::string::npos) << host.Out();
    // The closing-day warning came first, as a real dialog.
    EXPECT_NE(host.Err().find("ATENÇÃO! Hoje é o dia de fechamento"), std::string::npos) << host.Err();
    EXPECT_EQ(host.Err().find(DemoPassword), std::string::npos) << "the password never shows";
    EXPECT_EQ(host.Out().find(DemoPassword), std::string::npos) << "the password never shows";

    const QImage image(QString::fromStdString(png.string()));
    // A null image means that the file is missing or cannot be decoded; its size would say
    // nothing.
    ASSERT_FALSE(image.isNull()) << png;
    // The size is compared in logical pixels: 1982 by 970 at a ratio of 2 counts as 991 by 485.
    EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(991, 485));
}

// The first entry names a port with nobody listening. The file sets no order, so the servers are
// tried as listed and the host has to pass over the dead one to reach the real one.
TEST(HostRenderTest, ComesUpOnTheNextServerWhenTheFirstOneIsDown) {
    TServerProcess server(BinDir + "/pendencias-server");
    const auto config = server.Dir() / "host-servers.ini";
    std::ofstream(config) << "[server]\nserver = 127.0.0.1:" << UnusedPort() << "\nserver = 127.0.0.1:" << server.Port()
                          << "\nplain-tcp = yes\n[operator]\nlogin = " << DemoLogin << "\n";
    const auto png = server.Dir() / "next-server.png";
    TChildProcess host(BinDir + "/pendencias-host",
                       {"--config", config.string(), "--password-stdin", "--render-png", png.string()},
                       std::string(DemoPassword) + "\n", {{"QT_QPA_PLATFORM", "offscreen"}});
    const auto code = host.Wait(std::chrono::seconds(60));
    ASSERT_TRUE(code) << "the host did not finish";
    EXPECT_EQ(*code, 0) << host.Err();
    EXPECT_TRUE(std::filesystem::exists(png)) << host.Err();
}

TEST(HostRenderTest, UnattendedLoginFailuresExitBeforeTheModuleLoads) {
    TServerProcess server(BinDir + "/pendencias-server");
    const TTestCertificate certificate = MakeSelfSignedCertificate(server.Dir());
    // The second certificate supplies a pin that is well formed but belongs to another key pair. A
    // malformed pin would be refused while the settings are read and would never reach the
    // comparison with the server's certificate.
    const TTestCertificate other = MakeSelfSignedCertificate(server.Dir(), "other");
    TServerProcess tlsServer(BinDir + "/pendencias-server", {certificate.Certificate, certificate.PrivateKey});
    // Config is the path of a settings file, not its text. Message is searched for right behind
    // the program's name, so it may stop before a part that varies, as the "no server" one does
    // before the address.
    struct Case {
        const char* Name;
        std::string Config;
        std::string Message;
    } cases[] = {
        {"wrong password", WriteConfig(server),
         "o servidor de aplicação em 127.0.0.1:" + std::to_string(server.Port()) +
             " recusou o login \"demo\": login ou senha incorretos"},
        {"no server", WriteConfig(server, UnusedPort()),
         "não foi possível entrar: Não foi possível conectar ao servidor de aplicação em"},
        {"another certificate than the pinned one", WriteConfig(tlsServer, 0, "pin-sha256 = " + other.Sha256),
         "não foi possível entrar: O certificado do servidor de aplicação em 127.0.0.1:" +
             std::to_string(tlsServer.Port()) + " não é o esperado: a impressão digital SHA-256 esperada é " +
             other.Sha256 + ", a recebida é " + certificate.Sha256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto png = server.Dir() / "x.png";
        // The arguments ask for the screen twice over, by --open-on-start and by --render-png, so
        // its absence below shows that the failed login stopped the host.
        TChildProcess host(BinDir + "/pendencias-host",
                           {"--config", c.Config, "--password-stdin", "--open-on-start", "--render-png", png.string()},
                           "not-the-password\n", {{"QT_QPA_PLATFORM", "offscreen"}});
        const auto code = host.Wait(std::chrono::seconds(30));
        ASSERT_TRUE(code) << "the host did not finish";
        // The same code that a refused command line gives, so a script can tell a failed start
        // from a rendered screen, which ends with 0.
        EXPECT_EQ(*code, 2);
        EXPECT_NE(host.Err().find("pendencias-host: " + c.Message), std::string::npos) << host.Err();
        // This message would mean that the host had gone past the login and tried to open the
        // screen.
        EXPECT_EQ(host.Err().find("a tela não abriu"), std::string::npos) << host.Err();
        EXPECT_EQ(host.Err().find("not-the-password"), std::string::npos) << "the password never shows";
        EXPECT_FALSE(std::filesystem::exists(png));
    }
}

}  // namespace
