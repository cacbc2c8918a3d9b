// The backend's dialogs are real Qt dialogs: a message box with the icon and
// buttons of its kind, the row picker, the masked password prompt.
#include <QAbstractButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "QtTestSupport.h"
#include "qt/TQtPasswordDialog.h"
#include "qt/TQtRowPicker.h"
#include "qt/TQtTranslations.h"

namespace {

// Button texts may carry an & that marks the shortcut letter, so it is removed before comparing:
// "&Sim" matches "Sim". Returns null when no button matches.
QAbstractButton* ButtonWithText(QMessageBox& box, const QString& text) {
    for (QAbstractButton* button : box.buttons())
        if (button->text().remove('&') == text) return button;
    return nullptr;
}

struct TMessageCase {
    TMsgDlgType Type;
    TMsgDlgButtons Buttons;
    QMessageBox::Icon Icon;
    QString Title;
    // Listed without shortcut marks and in any order, since the test sorts both sides.
    QStringList Captions;
    QString Press;  // empty: Escape
    TModalResult Result;
};

class QtMessageDialogTest : public ::testing::TestWithParam<TMessageCase> {
protected:
    TQtBackendScope scope;
};

// ShowMessageDialog() blocks until the box closes, so the callback does the looking and the
// pressing from inside the call. The captions it gathers are compared after the call returns.
TEST_P(QtMessageDialogTest, IconButtonsAndResult) {
    const TMessageCase& c = GetParam();
    QStringList captions;
    scope.Backend().OnDialogShown = [&](QDialog& dialog) {
        auto& box = static_cast<QMessageBox&>(dialog);
        EXPECT_EQ(box.icon(), c.Icon);
        EXPECT_EQ(box.windowTitle(), c.Title);
        EXPECT_EQ(box.text(), "Texto da mensagem");
        for (QAbstractButton* button : box.buttons()) captions << button->text().remove('&');
        if (c.Press.isEmpty()) {
            // Escape stands for the box's cancelling button. A lone OK takes that part too, so the
            // error case expects mrOk, while the case with three buttons expects mrCancel.
            QTest::keyClick(&box, Qt::Key_Escape);
        } else {
            QAbstractButton* button = ButtonWithText(box, c.Press);
            ASSERT_NE(button, nullptr);
            button->click();
        }
    };
    EXPECT_EQ(scope.Backend().ShowMessageDialog("Texto da mensagem", c.Type, c.Buttons, 0), c.Result);
    // The order of the buttons follows the platform's style, so only the set of captions is
    // compared.
    captions.sort();
    QStringList expected = c.Captions;
    expected.sort();
    EXPECT_EQ(captions, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, QtMessageDialogTest,
    ::testing::Values(
        TMessageCase{mtWarning, {mbOK}, QMessageBox::Warning, "Aviso", {"OK"}, "OK", mrOk},
        TMessageCase{mtError, {mbOK}, QMessageBox::Critical, "Erro", {"OK"}, "", mrOk},
        TMessageCase{mtInformation, {mbOK}, QMessageBox::Information, "Informação", {"OK"}, "OK", mrOk},
        TMessageCase{mtConfirmation, {mbYes, mbNo}, QMessageBox::Question, "Confirmação", {"Sim", "Não"}, "Não", mrNo},
        TMessageCase{mtConfirmation,
                     {mbYes, mbNo, mbCancel},
                     QMessageBox::Question,
                     "Confirmação",
                     {"Sim", "Não", "Cancelar"},
                     "",
                     mrCancel}));

TEST(QtRowPickerTest, OffersTheRowsAndDoubleClickPicks) {
    TQtBackendScope scope;
    TPickRowRequest request;
    request.Title = "Empresa";
    request.ColumnCaptions = {"Código", "Nome"};
    request.RowCount = 3;
    const std::string longName = "Comércio de Alimentos Serra Azul S.A. ";
    // The texts are made from the row number plus one: row 2 reads "03" in the first column and
    // the long name ending in "3" in the second.
    request.CellText = [&](int row, int column) { return (column == 0 ? "0" : longName) + std::to_string(row + 1); };
    // Differs from the row picked below, so a result of 2 can only come from the double click and
    // not from the initial selection.
    request.InitialRow = 1;
    scope.Backend().OnDialogShown = [&](QDialog& dialog) {
        auto& picker = static_cast<TQtRowPicker&>(dialog);
        QTableView& table = picker.Table();
        EXPECT_EQ(picker.windowTitle(), "Empresa");
        EXPECT_GE(table.columnWidth(1), table.fontMetrics().horizontalAdvance(QString::fromStdString(longName) + "3"))
            << "a whole name shows";
        EXPECT_EQ(table.model()->rowCount(), 3);
        EXPECT_EQ(table.model()->headerData(1, Qt::Horizontal).toString(), "Nome");
        EXPECT_EQ(table.model()->index(2, 1).data().toString(), QString::fromStdString(longName) + "3");
        EXPECT_EQ(table.selectionModel()->selectedRows().value(0).row(), 1) << "the initial row is selected";
        // visualRect() answers in the coordinates of the viewport, which is why the mouse events
        // go to the viewport and not to the table.
        const QRect cell = table.visualRect(table.model()->index(2, 0));
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, cell.center());
    };
    // The result is the row's index counted from zero, not the number shown in its text.
    EXPECT_EQ(scope.Backend().PickRow(request), 2);

    // The same request again: row 1 is selected when Escape is pressed, and still nothing may be
    // returned.
    scope.Backend().OnDialogShown = [](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); };
    EXPECT_EQ(scope.Backend().PickRow(request), std::nullopt);
}

// The first prompt is accepted with Return and must give back exactly what was typed; the second
// is refused after typing.
TEST(QtPasswordDialogTest, MaskedInputHandedBackOnceOrNothingOnCancel) {
    TQtBackendScope scope;
    scope.Backend().OnDialogShown = [](QDialog& dialog) {
        auto& prompt = static_cast<TQtPasswordDialog&>(dialog);
        EXPECT_EQ(prompt.windowTitle(), "Autorização");
        EXPECT_EQ(prompt.Edit().echoMode(), QLineEdit::Password);
        QTest::keyClicks(&prompt.Edit(), "s3cr3t");
        QTest::keyClick(&prompt.Edit(), Qt::Key_Return);
    };
    EXPECT_EQ(scope.Backend().AskPassword("Autorização", "Senha do operador:"), "s3cr3t");

    scope.Backend().OnDialogShown = [](QDialog& dialog) {
        auto& prompt = static_cast<TQtPasswordDialog&>(dialog);
        // Something is typed before the refusal to show that a cancelled prompt drops its text.
        // The result is no value at all, which a caller can tell from an empty password.
        QTest::keyClicks(&prompt.Edit(), "x");
        dialog.reject();
    };
    EXPECT_EQ(scope.Backend().AskPassword("Autorização", "Senha do operador:"), std::nullopt);
}

}  // namespace

// Qt's stock texts (the file dialog's tooltips and menus) come in Portuguese
// once its translations are installed, as the host does at start.
TEST(QtTranslations, StockTextsOfTheFileDialogAreInPortuguese) {
    // Comes first because the next statement dereferences the application instance, which must
    // exist by then.
    TQtBackendScope scope;
    // Stops the test on failure: without the catalogue translate() hands back the English source
    // text, and the checks below would only repeat the same problem.
    ASSERT_TRUE(InstallQtTranslations(*QCoreApplication::instance()))
        << "qtbase_pt_BR.qm missing: install the Debian package qt6-translations-l10n";
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Back").toStdString(), "Voltar");
    // The lookup needs the exact source text, shortcut mark included. The translation carries its
    // own mark, here on the x.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Delete").toStdString(), "E&xcluir");
}
