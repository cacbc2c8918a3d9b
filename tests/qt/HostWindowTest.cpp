// The host's window over a real server seeded with the demo and the real
// package: opening the panel's most urgent row opens the screen at that
// company and IE, the line above the panel counts the screen's list where
// the screen leaves it seen, the key cell's hint gives the legal limit, and
// once the screen closes the counts stay and the panel is asked again.
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

#include "PlainSession.h"
#include "QtTestSupport.h"
#include "TDialogAnswers.h"
#include "TFormatSettingsScope.h"
#include "TServerProcess.h"
#include "framework/TClientSession.h"
#include "framework/TManifestationLimits.h"
#include "host/TClosingPanel.h"
#include "host/THostWindow.h"
#include "host/TModulePackage.h"
#include "qt/TQtFormWindow.h"
#include "qt/TQtPasswordDialog.h"
#include "ui/TMaskEdit.h"

namespace {

const std::string BinDir = PM_BIN_DIR;
const std::filesystem::path Artifacts = PM_ARTIFACTS_DIR;

void Ok(QDialog& dialog) { static_cast<QMessageBox&>(dialog).defaultButton()->click(); }

}  // namespace

TEST(HostWindowTest, APanelRowOpensTheScreenThereTheCountsLineCountsItsListAndTheClosingRefreshesThePanel) {
    TFormatSettingsScope brazilian{TFormatSettings::Brazilian()};
    TServerProcess server(BinDir + "/pendencias-server");
    TQtBackendScope scope;
    TDialogAnswers answers;
    std::vector<std::string> messages;
    scope.Backend().OnDialogShown = [&](QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) messages.push_back(box->text().toStdString());
        answers.Answer(dialog);
    };
    LogInOverPlainTcp(server.Port(), DemoLogin, DemoPassword);

    host::TModulePackage module(BinDir + "/libPkg_Xnr47300.so");
    host::THostWindow window(module, "Operador demo");
    window.SetUnattended(true);
    scope.Backend().SetHostWindow(&window);
    window.show();
    SettleQt();  // the panel loads once the window is up
    const std::vector<host::TClosingRow> before = window.Panel().Rows();
    ASSERT_EQ(before.size(), 6u);
    const host::TClosingRow urgent = before.front();
    auto& status = *window.findChild<QLabel*>("pendingListStatus");
    std::filesystem::create_directories(Artifacts);

    answers.push_back(Ok);  // the closing-day warning
    bool shown = false;
    scope.Backend().OnFormShown = [&](TForm& form, TQtFormWindow& screen) {
        shown = true;
        EXPECT_EQ(dynamic_cast<TMaskEdit&>(*form.FindComponent("medCdEmpresa")).Text(), urgent.Company);
        EXPECT_EQ(dynamic_cast<TMaskEdit&>(*form.FindComponent("medIE")).Text(), urgent.Ie);
        const QString counts = status.text();
        EXPECT_TRUE(counts.startsWith(QString::fromStdString("Empresa " + urgent.Company + ", IE " + urgent.Ie + ": " +
                                                             std::to_string(urgent.Notes) + " notas, R$ ")))
            << counts.toStdString();
        EXPECT_TRUE(counts.contains(QRegularExpression(", [1-9][0-9]* com prazo legal vencido ou em até 10 dias$")))
            << counts.toStdString() << ": the demo's company 02 has notes near their limit";
        EXPECT_TRUE(window.grab().save(QString::fromStdString((Artifacts / "host-window.png").string())));
        const QRect countsArea(status.mapToGlobal(QPoint(0, 0)), status.size());
        EXPECT_FALSE(countsArea.intersects(screen.frameGeometry())) << "the screen covers the counts";
        QAbstractItemModel& rows = *screen.findChild<QTableView*>("dbgPendencias")->model();
        EXPECT_TRUE(rows.index(0, 0).data(Qt::ToolTipRole).toString().startsWith("Prazo legal de manifestação: ") ||
                    rows.index(0, 0).data(Qt::ToolTipRole).toString().startsWith("Manifestação conclusiva"));

        // The conclusion takes the pair's notes; the screen closes.
        answers.push_back([](QDialog& dialog) {
            auto& prompt = static_cast<TQtPasswordDialog&>(dialog);
            QTest::keyClicks(&prompt.Edit(), QString(DemoPassword));
            QTest::keyClick(&prompt.Edit(), Qt::Key_Return);
        });
        answers.push_back(Ok);
        QTest::mouseClick(screen.findChild<QWidget*>("sbtConfirma"), Qt::LeftButton);
    };
    window.findChild<QTableWidget*>("closingTable")->selectRow(0);
    QTest::mouseClick(window.findChild<QPushButton*>("openButton"), Qt::LeftButton);

    EXPECT_TRUE(shown);
    EXPECT_TRUE(answers.empty()) << answers.size() << " dialogs did not come";
    EXPECT_EQ(messages.back(), "Manifestações concluídas.");
    EXPECT_TRUE(status.text().startsWith(QString::fromStdString("Empresa " + urgent.Company + ", IE " + urgent.Ie)))
        << "the last list's counts stay: " << status.text().toStdString();
    const std::vector<host::TClosingRow> after = window.Panel().Rows();
    EXPECT_EQ(after.size(), 5u) << "refreshed after the screen closed: the concluded closing is gone";
    for (const host::TClosingRow& row : after) EXPECT_FALSE(row.Company == urgent.Company && row.Ie == urgent.Ie);

    scope.Backend().OnFormShown = nullptr;
    module.Unload();
    TClientSession::Instance().Clear();
    TManifestationLimits::Instance().Clear();
}

// With --open-on-start the screen opens as the window comes up: the panel's
// first load ends before it, so the panel is not held behind the screen's
// modal loop and its call is never taken for a timeout.
TEST(HostWindowTest, TheScreenOpenedAtStartComesAfterThePanelsFirstLoad) {
    TFormatSettingsScope brazilian{TFormatSettings::Brazilian()};
    TServerProcess server(BinDir + "/pendencias-server");
    TQtBackendScope scope;
    TDialogAnswers answers;
    std::vector<std::string> messages;
    scope.Backend().OnDialogShown = [&](QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) messages.push_back(box->text().toStdString());
        answers.Answer(dialog);
    };
    LogInOverPlainTcp(server.Port(), DemoLogin, DemoPassword);
    host::TModulePackage module(BinDir + "/libPkg_Xnr47300.so");
    host::THostWindow window(module, "Operador demo");
    window.SetUnattended(true);
    scope.Backend().SetHostWindow(&window);
    window.show();

    answers.push_back(Ok);  // the closing-day warning
    std::size_t rowsWhileShown = 0;
    scope.Backend().OnFormShown = [&](TForm& form, TQtFormWindow&) {
        rowsWhileShown = window.Panel().Rows().size();
        form.Close();
    };
    bool entered = false;
    bool ran = false;
    window.AfterFirstLoad([&] {
        entered = window.EnterModule();
        ran = true;
    });
    for (int waited = 0; !ran && waited < 10000; waited += 20) SettleQt();

    EXPECT_TRUE(entered);
    EXPECT_EQ(rowsWhileShown, 6u) << "the panel had loaded before the screen came up";
    EXPECT_EQ(window.Panel().Rows().size(), 6u);
    for (const std::string& message : messages) EXPECT_EQ(message.find("não respondeu"), std::string::npos) << message;

    scope.Backend().OnFormShown = nullptr;
    module.Unload();
    TClientSession::Instance().Clear();
    TManifestationLimits::Instance().Clear();
}
