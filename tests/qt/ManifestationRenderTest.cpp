// "Manifestar…" on real Qt widgets: every row chosen with Ctrl+A, the menu
// opened by a right press, the choice dialog answered with the keyboard and
// the mouse, the password, the result, and the list loaded again with the
// new statuses, against the real rdmPendencias in process whose sender is
// stood in for. The choice, the result and the reloaded list are rendered
// to build/artifacts/manifest-*.png, to be looked at.
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

#include "QtTestSupport.h"
#include "TDialogAnswers.h"
#include "TModuleHarness.h"
#include "TStandInDesk.h"
#include "TTempDir.h"
#include "auth/PasswordHashing.h"
#include "auth/TPasswordAuthenticator.h"
#include "framework/TManifestationLimits.h"
#include "qt/TQtChoiceDialog.h"
#include "qt/TQtFormWindow.h"
#include "qt/TQtPasswordDialog.h"
#include "rdm/TRdmPendencias.h"
#include "store/AccessKey.h"
#include "store/TClock.h"
#include "store/TStore.h"

namespace {

const std::filesystem::path Artifacts = PM_ARTIFACTS_DIR;
// The same day as TFixedClock returns. The limits, the registration and the server's clock must
// agree on it, so change them together.
const TDateTime kToday = TDateTime::EncodeDate(2024, 6, 20);
// 51 characters long, which the counter text expected at the end of the test depends on.
const QString kJustification = "Mercadoria devolvida ao emitente pelo transportador";

// A fixed time keeps the closing-day warning and the ages of the notes independent of the day the
// test runs.
class TFixedClock : public server::TClock {
public:
    TDateTime Now() const override { return TDateTime::Encode({2024, 6, 20, 9, 30, 0}); }
};

// The prefix has 28 digits, the number 9 and the tail 6, which makes 43; the check digit is the
// 44th. For n = 1 the middle part is 100000001, so small values of n give distinct keys of equal
// length.
std::string AccessKey(int n) {
    std::string key = "3524061234567800019055001000" + std::to_string(100000000 + n) + "100001";
    key.resize(43, '0');
    return key + server::Mod11CheckDigit(key);
}

// Company 01 closing today with three notes of different ages; an operator
// who may open the screen, conclude and manifest.
server::TStore& Seed(server::TStore& store) {
    store.AddCompany({"01", "Empresa Um"});
    store.AddStateRegistration({"01", "111111111", 20, kToday});
    // The login and password are the fake authenticator's constants, but stored as a hash, since
    // the fixture checks them with the real TPasswordAuthenticator. The minimum iteration count
    // keeps the hashing short.
    server::TOperatorRecord op{TFakeAuthenticator::kLogin,
                               server::HashPassword(TFakeAuthenticator::kPassword, server::kMinPasswordIterations),
                               true, true};
    op.MayManifest = true;
    store.AddOperator(op);
    std::vector<server::TReceivedNote> notes;
    // A higher n means an older note: 0 is dated 10 June, 1 is 6 June and 2 is 2 June, with
    // amounts of 1250.50, 2501.00 and 3751.50. The order expected in the choice dialog rests on
    // this.
    for (int n = 0; n < 3; ++n)
        notes.push_back({"01", "111111111", AccessKey(n), "Fornecedor de Embalagens Número " + std::to_string(n),
                         TDateTime::EncodeDate(2024, 6, 10 - 4 * n), 1250.5 * (n + 1), '0', '0'});
    // The import reports bad notes in its result, so without this check the test would go on with
    // fewer rows.
    if (const auto problems = store.ImportNotes(notes).Problems; !problems.empty())
        throw std::runtime_error(problems[0].Message);
    // Returned so that the fixture can seed the store within the initializer of rdm.
    return store;
}

// Looks through all descendants by object name and throws when there is none, so callers can use
// the reference without a check.
template <class T>
T& Child(QWidget& window, const char* name) {
    T* child = window.findChild<T*>(name);
    if (!child) throw std::runtime_error(std::string("no widget ") + name);
    return *child;
}

void Save(QWidget& widget, const char* name) {
    std::filesystem::create_directories(Artifacts);
    const auto png = Artifacts / name;
    EXPECT_TRUE(widget.grab().save(QString::fromStdString(png.string()))) << png;
}

// The members are built in the order they are declared and destroyed in reverse. Each one uses
// those above it, so moving a declaration can break the fixture.
class ManifestationRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The limits are shared by the whole process, which is why TearDown clears them.
        TManifestationLimits::Instance().Set({{"01", 30}}, kToday);
        // One note of the three is refused, so the result and the reloaded list show both
        // outcomes.
        desk.refused = AccessKey(1);
        // The text of a message box is copied before the answer, because answering closes the box.
        scope.Backend().OnDialogShown = [this](QDialog& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) messages.push_back(box->text().toStdString());
            answers.Answer(dialog);
        };
    }
    void TearDown() override { TManifestationLimits::Instance().Clear(); }

    static void Ok(QDialog& dialog) { static_cast<QMessageBox&>(dialog).defaultButton()->click(); }

    TTempDir dir;
    const std::filesystem::path file = dir.Path() / "pendencias.db";
    server::TStore store{{file, true}};
    TFixedClock clock;
    TStandInDesk desk{file};
    // Seed(store) runs here, so the data is in place before the module object is constructed.
    server::TRdmPendencias rdm{Seed(store), clock, server::TRdmPendencias::kDefaultListHelpers, &desk};
    server::TPasswordAuthenticator authenticator{store};
    TModuleHarness host{rdm, authenticator};
    // After the harness: the Qt backend takes the place of its scripted user.
    TQtBackendScope scope;
    TDialogAnswers answers;
    std::vector<std::string> messages;
};

TEST_F(ManifestationRenderTest, TheChoiceTheResultAndTheReloadedList) {
    // Answers are queued in the order the dialogs come: warning, choice, password, result. A new
    // dialog in the flow needs its answer at the right place.
    answers.push_back(Ok);  // the closing-day warning
    QStringList itemsShown, optionsShown;
    QString countShown;
    answers.push_back([&](QDialog& dialog) {
        auto& choice = static_cast<TQtChoiceDialog&>(dialog);
        auto& items = Child<QListWidget>(choice, "choiceItems");
        // Items and options are only collected here and compared after the module has returned.
        for (int i = 0; i < items.count(); ++i) itemsShown << items.item(i)->text();
        for (QRadioButton* option : choice.findChildren<QRadioButton*>()) optionsShown << option->text();
        auto& text = Child<QLineEdit>(choice, "choiceText");
        EXPECT_FALSE(text.isEnabled()) << "no text for the first option";
        // Options count from 0, so this is the fourth, "Operação não Realizada", the one that
        // takes a justification.
        Child<QRadioButton>(choice, "choiceOption3").click();
        EXPECT_TRUE(text.isEnabled());
        QTest::keyClicks(&text, kJustification);
        // Read after typing, so it shows the count for the full justification.
        countShown = Child<QLabel>(choice, "choiceTextCount").text();
        Save(choice, "manifest-choice.png");
        choice.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    answers.push_back([](QDialog& dialog) {
        auto& prompt = static_cast<TQtPasswordDialog&>(dialog);
        QTest::keyClicks(&prompt.Edit(), QString(TFakeAuthenticator::kPassword));
        QTest::keyClick(&prompt.Edit(), Qt::Key_Return);
    });
    answers.push_back([](QDialog& dialog) {
        // The picture is taken first, since Ok closes the dialog.
        Save(dialog, "manifest-result.png");
        Ok(dialog);
    });
    QStringList statuses;
    scope.Backend().OnFormShown = [&](TForm& form, TQtFormWindow& window) {
        auto& grid = Child<QTableView>(window, "dbgPendencias");
        // Clicks a cell of the first row, so that the list has the focus and a current row before
        // Ctrl+A.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(0, 1)).center());
        QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
        // Set before the right press, because the menu opens in response to it and needs someone
        // to answer it.
        scope.Backend().OnMenuShown = [](QMenu& menu) {
            // Matched by its beginning, as the caption goes on after the word. Making the entry
            // active lets Return trigger it, as a person using the keyboard would.
            for (QAction* action : menu.actions())
                if (action->text().startsWith("Manifestar")) menu.setActiveAction(action);
            QTest::keyClick(&menu, Qt::Key_Return);
        };
        // The press lands on a row that is already selected, and the three items checked later
        // show that the selection survived it.
        QTest::mousePress(grid.viewport(), Qt::RightButton, {}, grid.visualRect(grid.model()->index(0, 1)).center());
        SettleQt();
        // Joins the key in column 0 with the status in column 4, so each row can be judged by its
        // note and not by its position.
        for (int row = 0; row < grid.model()->rowCount(); ++row)
            statuses << grid.model()->index(row, 0).data().toString() + " " +
                            grid.model()->index(row, 4).data().toString();
        Save(window, "manifest-reloaded.png");
        form.Close();
    };

    // Everything scripted above happens inside this call; it returns after the form has been
    // closed.
    host.IniProc();
    // The form handler refers to local variables of this test, so it must not outlast them.
    scope.Backend().OnFormShown = nullptr;
    scope.Backend().OnMenuShown = nullptr;

    EXPECT_TRUE(answers.empty()) << answers.size() << " dialogs did not come";
    EXPECT_EQ(itemsShown.size(), 3);
    EXPECT_TRUE(itemsShown.value(0).startsWith(QString::fromStdString(AccessKey(2)))) << "the oldest note first";
    EXPECT_EQ(optionsShown, (QStringList{"Ciência da Operação", "Confirmação da Operação",
                                         "Desconhecimento da Operação", "Operação não Realizada"}));
    EXPECT_EQ(countShown, "51 de 255 caracteres (mínimo 15)");
    // The three chosen notes travel in a single request, not one for each note.
    ASSERT_EQ(desk.requests.size(), 1u);
    EXPECT_EQ(desk.requests[0].Justification, kJustification.toStdString());
    // The last message box is the result, which must name the refused key together with the
    // reason.
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find(AccessKey(1) + ": " + TStandInDesk::kRefusal), std::string::npos) << messages.back();
    EXPECT_EQ(statuses.size(), 3);
    // The row of AccessKey(1) must still read "Sem Manifestação", while the other two must have
    // the new status.
    for (const QString& row : statuses)
        EXPECT_TRUE(row.endsWith(row.startsWith(QString::fromStdString(AccessKey(1))) ? "Sem Manifestação"
                                                                                      : "Op. não Realizada"))
            << row.toStdString();
}

}  // namespace
