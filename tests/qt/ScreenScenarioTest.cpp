// A person's path through the screen, on real Qt widgets with synthetic
// input, against a real server seeded with the demo: the warning, the list
// with its texts, a company picked with the search button, the missing IE
// reported with the focus back in its box, the reload under the animation
// when the focus reaches the grid, and the conclusion with its password.
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "QtTestSupport.h"
#include "TDialogAnswers.h"
#include "TServerProcess.h"
#include "framework/TClientSession.h"
#include "package/Package.h"
#include "qt/TQtFormWindow.h"
#include "qt/TQtPasswordDialog.h"
#include "qt/TQtProgressWindow.h"
#include "qt/TQtRowPicker.h"
#include "ui/TApplication.h"

namespace {

const std::string BinDir = PM_BIN_DIR;
const std::filesystem::path Artifacts = PM_ARTIFACTS_DIR;

using TAnswer = TDialogAnswers::TAnswer;

class ScreenScenarioTest : public ::testing::Test {
protected:
    TServerProcess server{BinDir + "/pendencias-server"};
    TQtBackendScope scope;
    TDialogAnswers answers;
    std::vector<std::string> messages;

    void SetUp() override {
        TClientSession& session = TClientSession::Instance();
        session.SetServers(TServerList({{"127.0.0.1", server.Port()}}, TServerTrust::Plain()));
        session.SetLogin(DemoLogin);
        session.SetPassword(DemoPassword);
        // Every dialog must be expected: an unexpected one is refused and
        // fails the test instead of waiting for a person.
        scope.Backend().OnDialogShown = [this](QDialog& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) messages.push_back(box->text().toStdString());
            answers.Answer(dialog);
        };
    }
    void TearDown() override { TClientSession::Instance().Clear(); }

    static void Ok(QDialog& dialog) { static_cast<QMessageBox&>(dialog).defaultButton()->click(); }
    template <class T>
    static T& Child(QWidget& window, const char* name) {
        T* child = window.findChild<T*>(name);
        if (!child) throw std::runtime_error(std::string("no widget ") + name);
        return *child;
    }
    static int ColumnOf(QAbstractItemModel& model, const QString& title) {
        for (int c = 0; c < model.columnCount(); ++c)
            if (model.headerData(c, Qt::Horizontal).toString() == title) return c;
        return -1;
    }
    // Picks in the picker the first row for which accept is true, given
    // the row's text under a column title; the text under title goes to
    // picked.
    using TRowTest = std::function<bool(const std::function<QString(const QString&)>& cell)>;
    static TAnswer PickWhere(QString title, TRowTest accept, QString* picked) {
        return [title, accept, picked](QDialog& dialog) {
            QTableView& table = static_cast<TQtRowPicker&>(dialog).Table();
            QAbstractItemModel& model = *table.model();
            const int column = ColumnOf(model, title);
            for (int row = 0; row < model.rowCount(); ++row) {
                auto cell = [&](const QString& t) { return model.index(row, ColumnOf(model, t)).data().toString(); };
                if (column >= 0 && accept(cell)) {
                    *picked = cell(title);
                    const QRect cell = table.visualRect(table.model()->index(row, 0));
                    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cell.center());
                    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, cell.center());
                    return;
                }
            }
            ADD_FAILURE() << "no row to pick in " << title.toStdString();
            dialog.reject();
        };
    }
};

TEST_F(ScreenScenarioTest, APersonsPathThroughTheScreen) {
    const TPackageHandle package = LoadPackage(BinDir + "/libPkg_Xnr47300.so");
    auto* iniProc = reinterpret_cast<void (*)()>(dlsym(package.Library, "IniProc"));
    ASSERT_NE(iniProc, nullptr);

    answers.push_back(Ok);  // the closing-day warning
    bool shown = false;
    scope.Backend().OnFormShown = [&](TForm&, TQtFormWindow& window) {
        shown = true;
        EXPECT_EQ(window.windowTitle(), "Pendências de Manifestação");
        EXPECT_EQ(window.size(), QSize(991, 485));
        auto& grid = Child<QTableView>(window, "dbgPendencias");
        auto& code = Child<QLineEdit>(window, "medCdEmpresa");
        auto& name = Child<QLineEdit>(window, "medNmEmpresa");
        auto& ie = Child<QLineEdit>(window, "medIE");
        QAbstractItemModel& rows = *grid.model();

        QStringList titles;
        for (int c = 0; c < rows.columnCount(); ++c) titles << rows.headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(titles, (QStringList{"Chave de Acesso", "Razão Social", "Emissão", "Valor", "Sit. Manifestação",
                                       "Observação"}));
        for (auto [column, width] : {std::pair{0, 310}, {1, 238}, {2, 73}, {5, 325}})
            EXPECT_EQ(grid.columnWidth(column), width) << titles[column].toStdString();
        EXPECT_EQ(rows.index(0, 3).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
                  Qt::AlignRight)
            << "the values line up on the right";
        EXPECT_GT(rows.rowCount(), 0);
        EXPECT_EQ(code.text().trimmed().size(), 2);
        EXPECT_FALSE(name.text().isEmpty());
        EXPECT_FALSE(ie.text().isEmpty());
        EXPECT_TRUE(rows.index(0, 3).data().toString().contains(',')) << "values in the regional format";
        EXPECT_FALSE(rows.index(0, 4).data().toString().isEmpty()) << "status texts";
        std::filesystem::create_directories(Artifacts);
        window.grab().save(QString::fromStdString((Artifacts / "screen-opened.png").string()));

        // Another company through the search button: code and name filled,
        // IE emptied.
        QString company;
        const QString current = code.text();
        answers.push_back(PickWhere(
            "Código", [current](auto& cell) { return cell("Código") != current; }, &company));
        QTest::mouseClick(&Child<QWidget>(window, "btpEmpresa"), Qt::LeftButton);
        EXPECT_EQ(code.text(), company);
        EXPECT_FALSE(name.text().isEmpty());
        EXPECT_EQ(ie.text(), "");

        // Into the IE box and out of it while empty: the message, and the
        // focus back in the box.
        QTest::mouseClick(&ie, Qt::LeftButton);
        EXPECT_EQ(rows.rowCount(), 0) << "leaving the grid empties the list";
        answers.push_back(Ok);
        QTest::keyClick(&ie, Qt::Key_Tab);
        EXPECT_EQ(messages.back(), "Inscrição Estadual deve ser informada.");
        EXPECT_EQ(window.focusWidget(), &ie) << "Qt's focus follows the platform's";
        SettleQt();
        EXPECT_TRUE(ie.hasFocus()) << "the box has the keyboard back once the message is closed";

        // The IE through its search button, then Tab to the grid: the list
        // comes again under the animation.
        QString pickedIe;
        answers.push_back(PickWhere(
            "Inscrição Estadual", [&code](auto& cell) { return cell("Código") == code.text(); }, &pickedIe));
        QTest::mouseClick(&Child<QWidget>(window, "btpIE"), Qt::LeftButton);
        EXPECT_EQ(ie.text(), pickedIe);
        const int animations = scope.Backend().ProgressWindow().TimesShown();
        QTest::keyClick(&ie, Qt::Key_Tab);
        EXPECT_EQ(scope.Backend().ProgressWindow().TimesShown(), animations + 1);
        EXPECT_FALSE(scope.Backend().ProgressWindow().isVisible());
        EXPECT_EQ(window.focusWidget(), &grid);
        window.grab().save(QString::fromStdString((Artifacts / "screen-reloaded.png").string()));

        // The conclusion asks the password, reports and closes.
        answers.push_back([this](QDialog& dialog) {
            auto& prompt = static_cast<TQtPasswordDialog&>(dialog);
            EXPECT_EQ(prompt.Edit().echoMode(), QLineEdit::Password);
            QTest::keyClicks(&prompt.Edit(), QString(DemoPassword));
            QTest::keyClick(&prompt.Edit(), Qt::Key_Return);
        });
        answers.push_back(Ok);
        QTest::mouseClick(&Child<QWidget>(window, "sbtConfirma"), Qt::LeftButton);
    };
    iniProc();

    EXPECT_TRUE(shown);
    EXPECT_TRUE(answers.empty()) << answers.size() << " dialogs did not come";
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().rfind("ATENÇÃO! Hoje é o dia de fechamento", 0), 0u);
    EXPECT_EQ(messages.back(), "Manifestações concluídas.");
    scope.Backend().OnFormShown = nullptr;
    UnloadPackage(package);
}

}  // namespace
