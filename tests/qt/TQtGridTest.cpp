// The grid mirror: a QTableView whose model asks the platform grid for the
// cells Qt draws only, and whose selection is the dataset's current row.
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "QtTestSupport.h"
#include "TNotesGrid.h"
#include "TTempDir.h"
#include "qt/TQtGridModel.h"
#include "qt/TQtGridWidget.h"
#include "ui/TMaskEdit.h"

namespace {

// The fixture puts a hidden company field, an edit box and a two-column grid over 5000 notes on
// one form, shows the form, and lets Qt settle before a test body begins. Tests then act on the Qt
// widget with clicks, keys and scroll bar moves and read the outcome from the dataset or the
// platform grid, or change the grid and read the widget. Members are built in order: the backend
// scope precedes the controls that need it, and company and edit both use list, so the order of
// these declarations matters.
class QtGridTest : public ::testing::Test {
protected:
    TQtBackendScope scope;
    TNotesGrid list;
    TStringField& company = list.AddTextField("CDEMPRESA", 2);
    TMaskEdit* edit = new TMaskEdit(list.Form.get());
    // Counts the calls of the value field's text handler; a test that measures one paint sets it
    // to zero first, since showing the form has already asked for texts.
    int textsAsked = 0;

    void SetUp() override {
        list.Form->SetBounds(0, 0, 500, 260);
        // Replaces the field's own text, so a cell starting with "R$ " proves that it came through
        // this handler and not straight from the field's value.
        list.Value->OnGetText = [this](TField* field, std::string& text, bool) {
            ++textsAsked;
            text = "R$ " + field->AsString();
        };
        company.SetVisible(false);
        list.Grid->SetName("dbgNotes");
        list.Grid->SetBounds(0, 30, 500, 230);
        list.Grid->SetTabStop(true);
        list.Grid->SetOptions({dgTitles, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgColumnResize});
        list.Grid->Columns().Add().SetFieldName("VRNOTAFISC");
        list.Grid->Columns().Add().SetFieldName("NRACESSONFE");
        list.Grid->Columns()[1].SetWidth(310);
        edit->SetParent(list.Form.get());
        edit->SetBounds(0, 0, 100, 21);
        edit->SetTabStop(true);
        list.Load(5000);
        list.Form->Show();
        SettleQt();
    }
    // The cast is unchecked: it relies on the backend having mirrored list.Grid with a
    // TQtGridWidget.
    TQtGridWidget& View() { return static_cast<TQtGridWidget&>(WidgetOf(scope.Backend(), *list.Grid)); }
    std::string Key(int row) const { return list.Grid->CellText(row, 1); }
    // A right press on row's key cell; the menu it opens chooses caption.
    QStringList RightPressChoosing(int row, const QString& caption) {
        // Filled while the press below is being handled, and read as soon as it returns, so the
        // menu has to run to its end inside that press.
        QStringList shown;
        scope.Backend().OnMenuShown = [&](QMenu& menu) {
            for (QAction* action : menu.actions()) {
                shown << action->text();
                // A prefix is enough because the action's text also holds its shortcut after a
                // tab, as in "Copiar\tCtrl+C". A prefix that fits two actions leaves the later one
                // active: "Localizar" would end on "Localizar a próxima".
                if (action->text().startsWith(caption)) menu.setActiveAction(action);
            }
            QTest::keyClick(&menu, Qt::Key_Return);
        };
        TQtGridWidget& view = View();
        QTest::mousePress(view.viewport(), Qt::RightButton, {}, view.visualRect(view.model()->index(row, 1)).center());
        return shown;
    }
};

TEST_F(QtGridTest, ShowsTheColumnsInTheirOrderWithoutIndicatorOrEditing) {
    TQtGridWidget& view = View();
    // The note list has a third field, the company, which is invisible and has no column of its
    // own here.
    ASSERT_EQ(view.model()->columnCount(), 2);
    EXPECT_EQ(view.model()->headerData(0, Qt::Horizontal).toString(), "Valor");
    EXPECT_EQ(view.model()->headerData(1, Qt::Horizontal).toString(), "Chave de Acesso");
    EXPECT_EQ(view.columnWidth(1), 310);
    EXPECT_EQ(view.columnWidth(0), list.Grid->Columns()[0].Width()) << "the default width is the platform's";
    EXPECT_EQ(view.model()->rowCount(), 5000);
    EXPECT_FALSE(view.verticalHeader()->isVisible()) << "no indicator column";
    EXPECT_EQ(view.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(view.selectionBehavior(), QAbstractItemView::SelectRows);
    // Model rows count from 0, as DisplayTextAt does. Row 3 holds the value 4.5, which is why its
    // text begins with "R$ 4".
    EXPECT_EQ(view.model()->index(3, 0).data().toString().toStdString(), list.Value->DisplayTextAt(3));
    EXPECT_TRUE(view.model()->index(3, 0).data().toString().startsWith("R$ 4")) << "through the text handler";
    EXPECT_FALSE(view.model()->flags(view.model()->index(0, 0)) & Qt::ItemIsEditable);
    auto alignment = [&](int column) {
        return view.model()->index(0, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
    };
    EXPECT_EQ(alignment(0), Qt::AlignRight | Qt::AlignVCenter) << "a number column";
    EXPECT_EQ(alignment(1), Qt::AlignLeft | Qt::AlignVCenter);
}

TEST_F(QtGridTest, DrawingAsksOnlyForTheVisibleRows) {
    // Drops what the first showing of the form counted, so that only the paint forced below is
    // measured.
    textsAsked = 0;
    View().grab();  // a full paint of the grid
    // The 2 added rows allow for one partly visible at the top and one at the bottom. With a
    // viewport of 200 pixels and rows of 20, for instance, this gives 10 + 2 = 12 rows.
    const int visibleRows = View().viewport()->height() / list.Grid->DefaultRowHeight() + 2;
    EXPECT_GT(textsAsked, 0);
    // Only the value column has the counting handler, so the factor lets the paint ask twice for
    // each visible value: 12 rows would allow 24 calls, far from 5000.
    EXPECT_LE(textsAsked, visibleRows * 2) << "5000 rows, but only those on screen are asked for";
    EXPECT_EQ(list.Notes->RecNo(), 1) << "drawing does not move the current row";
}

TEST_F(QtGridTest, ClicksAndKeysMoveTheDatasetsCurrentRow) {
    int exits = 0;
    edit->OnExit = [&](TObject*) { ++exits; };
    // The edit box must hold the focus before the click, or there would be no exit to count.
    edit->SetFocus();
    TQtGridWidget& view = View();
    const QRect row4 = view.visualRect(view.model()->index(4, 1));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, row4.center());
    EXPECT_EQ(exits, 1) << "the click moved the focus through the focus manager";
    EXPECT_EQ(list.Form->ActiveControl(), list.Grid);
    // Record numbers start at 1 and model rows at 0, so model row 4 is record 5.
    EXPECT_EQ(list.Notes->RecNo(), 5);
    // value(0) gives an invalid index, whose row is -1, when nothing is selected; the check then
    // fails without reading past the end of the list.
    EXPECT_EQ(view.selectionModel()->selectedRows().value(0).row(), 4);

    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(list.Notes->RecNo(), 6);
    EXPECT_EQ(view.selectionModel()->selectedRows().value(0).row(), 5);
    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_EQ(list.Notes->RecNo(), 5000);
    // Any overlap with the viewport is enough here; that the row shows whole is checked in the
    // next test.
    EXPECT_TRUE(view.viewport()->rect().intersects(view.visualRect(view.model()->index(4999, 0))))
        << "the current row is scrolled into view";
}

TEST_F(QtGridTest, EndAndPageDownLeaveAWholeRowAtTheTop) {
    list.Grid->SetFocus();
    TQtGridWidget& view = View();
    // The second width brings a horizontal scroll bar, which takes rows away.
    for (int width : {310, 900}) {
        list.Grid->Columns()[1].SetWidth(width);
        // End comes first because it needs the last row at the bottom, where a height that is no
        // multiple of the row height would push a half row to the top. Home returns to the start,
        // so the two page steps run from a known row.
        for (Qt::Key key : {Qt::Key_End, Qt::Key_Home, Qt::Key_PageDown, Qt::Key_PageDown}) {
            SCOPED_TRACE(testing::Message() << "width " << width << ", key " << key);
            QTest::keyClick(&view, key);
            SettleQt();
            const int top = view.rowAt(0);
            EXPECT_EQ(top, list.Grid->TopRow()) << "Qt draws from the platform's top row";
            // A negative position would mean that the top row begins above the viewport and is
            // cut.
            EXPECT_EQ(view.rowViewportPosition(top), 0) << "no half row at the top";
            const QRect current = view.visualRect(view.model()->index(list.Grid->CurrentRow(), 0));
            // QRect::bottom is the last pixel inside the rectangle, hence the strict comparison
            // with the height.
            EXPECT_TRUE(current.top() >= 0 && current.bottom() < view.viewport()->height())
                << "the current row shows whole";
        }
    }
    const int current = list.Grid->CurrentRow();
    // The bar counts in rows, not pixels: the value 100 makes row 100 the top one.
    view.verticalScrollBar()->setValue(100);  // the user scrolls
    EXPECT_EQ(list.Grid->TopRow(), 100);
    EXPECT_EQ(view.rowAt(0), 100);
    EXPECT_EQ(list.Grid->CurrentRow(), current) << "scrolling does not move the current row";
}

TEST_F(QtGridTest, ACutCellShowsItsWholeTextWhereThePointerRests) {
    list.Grid->Columns()[1].SetWidth(40);
    SettleQt();
    TQtGridWidget& view = View();
    auto tooltipAt = [&](int row, int column) {
        const QPoint at = view.visualRect(view.model()->index(row, column)).center();
        // The event is sent straight to the viewport, as Qt does after the pointer has rested, so
        // the test needs no hover delay. It takes both the local and the global position.
        QHelpEvent rest(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &rest);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // The cell that fits is asked first, while no tooltip of an earlier cell can still be visible
    // and be mistaken for its own.
    EXPECT_EQ(tooltipAt(2, 0), "") << "a value that fits";
    EXPECT_EQ(tooltipAt(2, 1), "chave 2") << "cut in 40 pixels";
    EXPECT_EQ(list.Grid->Columns()[1].Width(), 40) << "the width stays";
}

TEST_F(QtGridTest, FollowsANewPacketAndAnEmptiedList) {
    list.Load(3);
    // Load replaces the 5000 notes of SetUp, so the row count must shrink with the new packet.
    EXPECT_EQ(View().model()->rowCount(), 3);
    list.Notes->EmptyDataSet();
    EXPECT_EQ(View().model()->rowCount(), 0);
    // A selection left behind would point at rows that the model no longer has.
    EXPECT_TRUE(View().selectionModel()->selectedRows().isEmpty());
}

TEST_F(QtGridTest, ResizingAColumnIsTheUsersChangeOfItsWidth) {
    // The change starts in the Qt header and has to reach the platform column, the opposite
    // direction to the tests that call SetWidth.
    View().horizontalHeader()->resizeSection(1, 200);
    EXPECT_EQ(list.Grid->Columns()[1].Width(), 200);
}

TEST_F(QtGridTest, ATitlesClickSortsThroughThePlatformGridWhichTheTitlesShow) {
    TQtGridWidget& view = View();
    QHeaderView& titles = *view.horizontalHeader();
    auto clickTitle = [&](int section) {
        // The middle of the title is pressed because a press near a section's edge would start a
        // column resize instead of a sort.
        const int x = titles.sectionViewportPosition(section) + titles.sectionSize(section) / 2;
        QTest::mouseClick(titles.viewport(), Qt::LeftButton, {}, QPoint(x, titles.height() / 2));
    };
    clickTitle(1);
    // In text order "chave 10" follows "chave 0" and "chave 1" directly, ahead of "chave 2".
    EXPECT_EQ(Key(2), "chave 10") << "the keys as texts";
    EXPECT_EQ(titles.sortIndicatorSection(), 1);
    EXPECT_EQ(titles.sortIndicatorOrder(), Qt::AscendingOrder);
    clickTitle(1);
    // Descending as text, "chave 999" is above even "chave 4999", since the first differing digit
    // decides.
    EXPECT_EQ(Key(0), "chave 999");
    EXPECT_EQ(titles.sortIndicatorOrder(), Qt::DescendingOrder);
    // Sorting moves the current note along with its position: "chave 0" goes from the first row to
    // the last, index 4999.
    EXPECT_EQ(list.Grid->CurrentRow(), 4999) << "the current note, \"chave 0\", stays current";
    EXPECT_EQ(view.model()->index(0, 1).data().toString(), "chave 999") << "Qt draws the new order";
    clickTitle(0);
    // Another title starts ascending again. Row 1 holds the value 1.5; a descending order would
    // give "chave 4998" there.
    EXPECT_EQ(Key(1), "chave 1") << "the values as numbers";
    EXPECT_EQ(titles.sortIndicatorSection(), 0);
}

TEST_F(QtGridTest, KeysSelectCopyAndFindThroughThePlatformGrid) {
    list.Grid->SetFocus();
    TQtGridWidget& view = View();
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    // The copy has a line of titles, then the selected rows, with tabs between cells and a line
    // end after each row. The value appears as its display text.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Valor\tChave de Acesso\nR$ 1,5\tchave 1\n");
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view.selectionModel()->selectedRows().size(), 5000) << "Qt shows every row selected";
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    // One line of titles and 5000 rows make 5001 line ends.
    EXPECT_EQ(QGuiApplication::clipboard()->text().count('\n'), 5001);
    QTest::keyClick(&view, Qt::Key_Down);
    // A plain move ends the selection of all rows and leaves just the current one.
    EXPECT_EQ(view.selectionModel()->selectedRows().size(), 1);

    QString prompt;
    // Has to be in place before Ctrl+F is pressed, as it is what fills in and accepts the dialog.
    // The reference cast throws if another kind of dialog appears.
    scope.Backend().OnDialogShown = [&](QDialog& dialog) {
        auto& input = dynamic_cast<QInputDialog&>(dialog);
        prompt = input.windowTitle() + ": " + input.labelText();
        // Upper case on purpose against keys in lower case: the search must ignore case. The key
        // with number 4321 is in model row 4321, thus record 4322.
        input.setTextValue("CHAVE 4321");
        input.accept();
    };
    QTest::keyClick(&view, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(prompt, "Localizar: Texto a localizar, em qualquer coluna:");
    EXPECT_EQ(list.Notes->RecNo(), 4322);
    EXPECT_TRUE(view.viewport()->rect().intersects(view.visualRect(view.model()->index(4321, 0))));
}

TEST_F(QtGridTest, ARightPressOpensThePlatformGridsMenuOnTheRowPressed) {
    const QStringList shown = RightPressChoosing(3, "Copiar");
    EXPECT_EQ(shown, (QStringList{"Copiar\tCtrl+C", "Selecionar todas as linhas\tCtrl+A", "Localizar…\tCtrl+F",
                                  "Localizar a próxima\tF3", "Exportar CSV…", "Exportar planilha…"}));
    EXPECT_EQ(list.Form->ActiveControl(), list.Grid) << "the press focused the grid as a click does";
    // The press makes row 3 current before the menu acts, so the copy below holds that row, with
    // its value 4.5, and not the first one.
    EXPECT_EQ(list.Notes->RecNo(), 4);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Valor\tChave de Acesso\nR$ 4,5\tchave 3\n");

    TTempDir folder;
    // Given without an extension, so the files found below show that the dialog's default suffix
    // was added.
    const std::filesystem::path path = folder.Path() / "notas";
    QString title;
    // Serves both exports that follow; title is overwritten by each dialog and must be checked
    // before the next one opens.
    scope.Backend().OnDialogShown = [&](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        title = files.windowTitle() + " " + files.labelText(QFileDialog::Accept) + " " + files.defaultSuffix();
        files.selectFile(QString::fromStdString(path.string()));
        dialog.accept();  // QFileDialog::accept, which takes the name
    };
    RightPressChoosing(3, "Exportar CSV");
    EXPECT_EQ(title, "Exportar CSV Salvar csv");
    // Binary mode keeps the carriage return on platforms that would translate it. getline removes
    // only the "\n", so the expected line ends in "\r"; it begins with the UTF-8 byte order mark.
    std::ifstream in(path.string() + ".csv", std::ios::binary);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "\xEF\xBB\xBF\"Valor\";\"Chave de Acesso\"\r") << "the extension added, the file written";

    RightPressChoosing(3, "Exportar planilha");
    EXPECT_EQ(title, "Exportar planilha Salvar xlsx");
    EXPECT_TRUE(std::filesystem::exists(path.string() + ".xlsx")) << "the workbook's extension added";
}

}  // namespace
