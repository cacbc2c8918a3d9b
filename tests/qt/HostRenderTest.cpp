// The whole path as the run script takes it without a display: a real
// server seeded with the demo, the host logging in from standard input,
// loading the module, and rendering the screen to a PNG kept as an artifact.
#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DemoServer.h"

namespace {

// The settings the host reads, as a person would write them.
std::string WriteConfig(const TDemoServer& server) {
    const auto path = server.Dir() / "host.ini";
    std::ofstream(path) << "[server]\nhost = 127.0.0.1\nport = " << server.Port() << "\n[operator]\nlogin = "
                        << server.Login() << "\n";
    return path.string();
}

const std::string BinDir = PM_BIN_DIR;
const std::filesystem::path Artifacts = PM_ARTIFACTS_DIR;

TEST(HostRenderTest, RendersTheScreenWithDemoData) {
    TDemoServer server(BinDir);
    ASSERT_TRUE(server.Up()) << server.Failure();
    std::filesystem::create_directories(Artifacts);
    const std::filesystem::path png = Artifacts / "host-screen.png";
    std::filesystem::remove(png);

    TTestProcess host(BinDir + "/pendencias-host",
                      {"--config", WriteConfig(server), "--password-stdin", "--render-png", png.string()},
                      server.Password() + "\n", {{"QT_QPA_PLATFORM", "offscreen"}});
    const auto code = host.Wait(std::chrono::seconds(60));
    ASSERT_TRUE(code) << "the host did not finish";
    EXPECT_EQ(*code, 0) << host.Err();
    EXPECT_NE(host.Out().find("rendered \"Pendências de Manifestação\""), std::string::npos) << host.Out();
    // The closing-day warning came first, as a real dialog.
    EXPECT_NE(host.Err().find("ATENÇÃO! Hoje é o dia de fechamento"), std::string::npos) << host.Err();
    EXPECT_EQ(host.Err().find(server.Password()), std::string::npos) << "the password never shows";
    EXPECT_EQ(host.Out().find(server.Password()), std::string::npos) << "the password never shows";

    const QImage image(QString::fromStdString(png.string()));
    ASSERT_FALSE(image.isNull()) << png;
    EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(991, 485));
}

TEST(HostRenderTest, WrongPasswordFailsClearly) {
    TDemoServer server(BinDir);
    ASSERT_TRUE(server.Up()) << server.Failure();
    TTestProcess host(BinDir + "/pendencias-host",
                      {"--config", WriteConfig(server), "--password-stdin", "--render-png",
                       (server.Dir() / "x.png").string()},
                      "not-the-password\n", {{"QT_QPA_PLATFORM", "offscreen"}});
    const auto code = host.Wait(std::chrono::seconds(60));
    ASSERT_TRUE(code) << "the host did not finish";
    EXPECT_NE(*code, 0);
    EXPECT_NE(host.Err().find("refused the connection: login or password refused"), std::string::npos) << host.Err();
    EXPECT_NE(host.Err().find("the screen did not come up after the error above"), std::string::npos) << host.Err();
    EXPECT_FALSE(std::filesystem::exists(server.Dir() / "x.png"));
}

}  // namespace
