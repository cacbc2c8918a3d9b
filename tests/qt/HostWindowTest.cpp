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

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "DemoStore.h"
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

// Drives the real window, module and server with scripted clicks and dialog answers. Each test
// logs in, loads the module, registers the window with the Qt backend and queues an answer for
// each dialog it expects. OnDialogShown and OnFormShown run while a dialog or the screen is up, so
// whatever concerns the open screen is checked inside them, and answers are pushed in the order
// the dialogs will come. The session and the manifestation limits are shared by the whole process,
// so each test ends by unloading the module and clearing both.
const std::string BinDir = PM_BIN_DIR;
const std::filesystem::path Artifacts = PM_ARTIFACTS_DIR;

// The cast is unchecked, so this answer may be queued only where a message box is due, not for the
// password prompt.
void Ok(QDialog& dialog) { static_cast<QMessageBox&>(dialog).defaultButton()->click(); }

}  // namespace

TEST(HostWindowTest, APanelRowOpensTheScreenThereTheCountsLineCountsItsListAndTheClosingRefreshesThePanel) {
    TFormatSettingsScope brazilian{TFormatSettings::Brazilian()};
    TServerProcess server(BinDir + "/pendencias-server");
    TQtBackendScope scope;
    TDialogAnswers answers;
    std::vector<std::string> messages;
    // The text is noted before the answer, which closes the box. Dialogs of another type, such as
    // the password prompt, fail the cast and are only answered.
    scope.Backend().OnDialogShown = [&](QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) messages.push_back(box->text().toStdString());
        answers.Answer(dialog);
    };
    // Comes before the window is shown, since the panel's load needs a logged-in session.
    LogInOverPlainTcp(server.Port(), DemoLogin, DemoPassword);

    host::TModulePackage module(BinDir + "/libPkg_Xnr47300.so");
    host::THostWindow window(module, "Operador demo");
    window.SetUnattended(true);
    scope.Backend().SetHostWindow(&window);
    window.show();
    SettleQt();  // the panel loads once the window is up
    // A copy, because the panel replaces its rows when the screen closes and the earlier ones are
    // still needed for comparison.
    const std::vector<host::TClosingRow> before = window.Panel().Rows();
    // The demo data gives six closings. An ASSERT, because front() on an empty list is undefined.
    ASSERT_EQ(before.size(), 6u);
    const host::TClosingRow urgent = before.front();
    auto& status = *window.findChild<QLabel*>("pendingListStatus");
    std::filesystem::create_directories(Artifacts);

    // Queued before the click, because the warning comes up while the click is still being
    // handled.
    answers.push_back(Ok);  // the closing-day warning
    bool shown = false;
    // Runs inside the mouseClick further down, while the screen is open; after that call returns
    // there is no open screen to examine.
    scope.Backend().OnFormShown = [&](TForm& form, TQtFormWindow& screen) {
        shown = true;
        EXPECT_EQ(dynamic_cast<TMaskEdit&>(*form.FindComponent("medCdEmpresa")).Text(), urgent.Company);
        EXPECT_EQ(dynamic_cast<TMaskEdit&>(*form.FindComponent("medIE")).Text(), urgent.Ie);
        const QString counts = status.text();
        EXPECT_TRUE(counts.startsWith(QString::fromStdString("Empresa " + urgent.Company + ", IE " + urgent.Ie + ": " +
                                                             std::to_string(urgent.Notes) + " notas, R$ ")))
            << counts.toStdString();
        // The count has to start with 1 to 9, so "0 com prazo" would fail, and the '$' requires
        // the line to end there.
        EXPECT_TRUE(counts.contains(QRegularExpression(", [1-9][0-9]* com prazo legal vencido ou em até 10 dias$")))
            << counts.toStdString() << ": the demo's company 02 has notes near their limit";
        EXPECT_TRUE(window.grab().save(QString::fromStdString((Artifacts / "host-window.png").string())));
        // The screen is a window of its own, so both areas are taken in global coordinates, the
        // screen's with its frame.
        const QRect countsArea(status.mapToGlobal(QPoint(0, 0)), status.size());
        EXPECT_FALSE(countsArea.intersects(screen.frameGeometry())) << "the screen covers the counts";
        // The first cell's hint has two valid forms, the legal limit or a conclusive
        // manifestation, depending on the note that comes first.
        QAbstractItemModel& rows = *screen.findChild<QTableView*>("dbgPendencias")->model();
        EXPECT_TRUE(rows.index(0, 0).data(Qt::ToolTipRole).toString().startsWith("Prazo legal de manifestação: ") ||
                    rows.index(0, 0).data(Qt::ToolTipRole).toString().startsWith("Manifestação conclusiva"));

        // The conclusion takes the pair's notes; the screen closes.
        answers.push_back([](QDialog& dialog) {
            // The cast relies on the queue's order: the prompt is the first dialog after the
            // confirm button is pressed.
            auto& prompt = static_cast<TQtPasswordDialog&>(dialog);
            QTest::keyClicks(&prompt.Edit(), QString(DemoPassword));
            QTest::keyClick(&prompt.Edit(), Qt::Key_Return);
        });
        answers.push_back(Ok);
        // The prompt, the closing message and the end of the screen all follow from this click, so
        // their answers have to be queued above it.
        QTest::mouseClick(screen.findChild<QWidget*>("sbtConfirma"), Qt::LeftButton);
    };
    // Row 0 of the table is the closing copied from front() above.
    window.findChild<QTableWidget*>("closingTable")->selectRow(0);
    // Returns only after the screen has closed, so the checks below see the panel and the counts
    // as they are afterwards.
    QTest::mouseClick(window.findChild<QPushButton*>("openButton"), Qt::LeftButton);

    // Without this, a screen that never opened would skip the checks in the callback unnoticed.
    EXPECT_TRUE(shown);
    EXPECT_TRUE(answers.empty()) << answers.size() << " dialogs did not come";
    EXPECT_EQ(messages.back(), "Manifestações concluídas.");
    EXPECT_TRUE(status.text().startsWith(QString::fromStdString("Empresa " + urgent.Company + ", IE " + urgent.Ie)))
        << "the last list's counts stay: " << status.text().toStdString();
    const std::vector<host::TClosingRow> after = window.Panel().Rows();
    // Six closings less the one just concluded.
    EXPECT_EQ(after.size(), 5u) << "refreshed after the screen closed: the concluded closing is gone";
    for (const host::TClosingRow& row : after) EXPECT_FALSE(row.Company == urgent.Company && row.Ie == urgent.Ie);

    // The callback captures locals of this test by reference, so it is dropped before they go.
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
    // Starts at 0, so a screen that never showed fails the comparison with 6 as surely as one
    // shown too early.
    std::size_t rowsWhileShown = 0;
    scope.Backend().OnFormShown = [&](TForm& form, TQtFormWindow&) {
        rowsWhileShown = window.Panel().Rows().size();
        // Ends the screen's modal loop, without which EnterModule would not return.
        form.Close();
    };
    bool entered = false;
    bool ran = false;
    // Registered right after show, before the test lets events run, so the panel's first load is
    // still to end.
    window.AfterFirstLoad([&] {
        entered = window.EnterModule();
        ran = true;
    });
    // Gives up after 500 rounds, 10000 / 20. The loop waits for ran and not for entered, so it
    // also stops when EnterModule returns false; as ran is set last, the screen has closed by
    // then.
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

namespace {

// A valid access key (its check digit computed) of a note issued in the
// month of date ("AAAA-MM-DD"), number of a supplier in SP.
std::string AccessKey(const std::string& date, int number) {
    // Room for 43 digits and the terminating zero; the check digit makes the 44th. The number goes
    // in twice, padded to nine digits and to eight, so it may have at most eight digits or the key
    // would be cut off.
    char digits[44];
    // The key carries year and month with two digits each: "2026-12-30" gives 2612.
    std::snprintf(digits, sizeof digits, "35%s%s1122233300018155001%09d1%08d", date.substr(2, 2).c_str(),
                  date.substr(5, 2).c_str(), number, number);
    int sum = 0;
    // Weights run from the right, 2 to 9 and then 2 again: digits[42] counts twice, digits[35]
    // nine times, digits[34] twice.
    for (int i = 42, weight = 2; i >= 0; --i, weight = weight == 9 ? 2 : weight + 1) sum += (digits[i] - '0') * weight;
    const int rest = sum % 11;
    // A remainder of 5 gives the digit 6. Remainders 0 and 1 would give 11 and 10, which are not
    // single digits, so they become 0.
    return std::string(digits) + std::to_string(rest < 2 ? 0 : 11 - rest);
}

// Today where the server counts days (Brazil keeps UTC-3 all year).
std::string TodayInSaoPaulo() {
    // Three hours are taken off first and the result is then read as UTC, which needs no time zone
    // data: 01:30 UTC on the 10th becomes 22:30 on the 9th.
    const std::time_t now = std::time(nullptr) - 3 * 3600;
    std::tm utc{};
    gmtime_r(&now, &utc);
    // Ten characters of date and the terminating zero.
    char text[11];
    std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

}  // namespace

// Notes imported for a new IE after the screen's first showing: the panel
// lists the IE and its row opens the screen there, not the previous pair.
TEST(HostWindowTest, APanelRowOfAnIeImportedAfterTheScreensCreationOpensThatIe) {
    TFormatSettingsScope brazilian{TFormatSettings::Brazilian()};
    TServerProcess server(BinDir + "/pendencias-server");
    TQtBackendScope scope;
    TDialogAnswers answers;
    scope.Backend().OnDialogShown = [&](QDialog& dialog) { answers.Answer(dialog); };
    LogInOverPlainTcp(server.Port(), DemoLogin, DemoPassword);
    host::TModulePackage module(BinDir + "/libPkg_Xnr47300.so");
    host::THostWindow window(module, "Operador demo");
    window.SetUnattended(true);
    scope.Backend().SetHostWindow(&window);
    window.show();
    SettleQt();

    answers.push_back(Ok);
    // The first showing only has to create the screen, so it is closed at once; the later one
    // shows whether the old pair sticks.
    scope.Backend().OnFormShown = [&](TForm& form, TQtFormWindow&) { form.Close(); };
    ASSERT_TRUE(window.EnterModule()) << "the screen's first showing";

    const std::string db = (server.Dir() / "pendencias.db").string();
    const std::string today = TodayInSaoPaulo();
    const std::string newIe = "0623079049999";
    // The closing falls today, so the warning comes up for this IE too. The day is cut from the
    // date: "2026-12-30" gives "30". The command writes to the database file while the server is
    // running on it.
    RunServerCommand(BinDir + "/pendencias-server", {"add-ie", "--db", db, "--company", "02", "--ie", newIe,
                                                     "--closing-day", today.substr(8), "--closing-date", today});
    const auto csv = server.Dir() / "notas.csv";
    // The issue date is the one the key was built from, so the two agree on year and month. The
    // temporary stream closes the file before the import reads it.
    std::ofstream(csv)
        << "CDEMPRESA;CDINSCESTA;NRACESSONFE;NMRAZSOCEMIT;DTEMISSAO;VRNOTAFISC;IDSTATUSMANIF;IDSITUACAO\n"
        << "02;" << newIe << ";" << AccessKey(today, 424242) << ";Fornecedor Novo Ltda;" << today << ";10,50;0;0\n";
    RunServerCommand(BinDir + "/pendencias-server", {"import-notes", "--db", db, "--csv", csv.string()});
    // The import went past the host, so the panel has to be asked again before the new IE can be
    // among its rows.
    window.Panel().Refresh();
    // Stays -1 if the IE is not listed. The index among the rows serves as the table's row when it
    // is selected below.
    int row = -1;
    for (std::size_t r = 0; r < window.Panel().Rows().size(); ++r)
        if (window.Panel().Rows()[r].Ie == newIe) row = static_cast<int>(r);
    ASSERT_GE(row, 0) << "the panel lists the new IE";

    // The warning comes at each opening, so the second one needs an answer of its own.
    answers.push_back(Ok);
    std::string shownIe;
    scope.Backend().OnFormShown = [&](TForm& form, TQtFormWindow& screen) {
        shownIe = dynamic_cast<TMaskEdit&>(*form.FindComponent("medIE")).Text();
        std::filesystem::create_directories(Artifacts);
        EXPECT_TRUE(screen.grab().save(QString::fromStdString((Artifacts / "host-new-ie-screen.png").string())));
        form.Close();
    };
    window.findChild<QTableWidget*>("closingTable")->selectRow(row);
    QTest::mouseClick(window.findChild<QPushButton*>("openButton"), Qt::LeftButton);
    // shownIe stays empty if the screen did not open, so this fails in that case too.
    EXPECT_EQ(shownIe, newIe);
    EXPECT_TRUE(answers.empty()) << answers.size() << " dialogs did not come";

    scope.Backend().OnFormShown = nullptr;
    module.Unload();
    TClientSession::Instance().Clear();
    TManifestationLimits::Instance().Clear();
}
