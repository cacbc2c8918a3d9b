/*
 * Checks the grid's rows, columns, scrolling and cell hints against a small dataset. The fixture's
 * TNotesGrid brings form, grid, data source and dataset together; a test loads some rows, acts on
 * the grid and reads the result from the grid or from the dataset's record number. Grid rows count
 * from 0 and records from 1. Expected sizes are worked out from 6 pixels a character, so a change
 * of font or margins changes the numbers here.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TNotesGrid.h"
#include "TScriptedUser.h"
#include "ui/KeyCodes.h"

namespace {

// Part of the pending list: access key, value and status code.
class GridTest : public ::testing::Test {
protected:
    GridTest() {
        status.SetDisplayLabel("Sit. Manifestação");
        // Turns the code into the text to show and counts the calls, so a test can tell how often
        // the grid asked.
        status.OnGetText = [this](TField* field, std::string& text, bool) {
            ++textsAsked;
            text = field->AsString() == "1" ? "Confirmada" : "";
        };
        // A title row and four data rows, and room beside a vertical scroll bar for the columns.
        list.Grid->SetBounds(0, 0, 600, 17 * 5 + 4);
        list.Grid->SetOptions({dgTitles, dgTabs, dgRowSelect});
        for (const char* name : {"NRACESSONFE", "VRNOTAFISC", "IDSTATUSMANIF"})
            list.Grid->Columns().Add().SetFieldName(name);
        list.Grid->Columns()[0].SetWidth(310);
    }

    TNotesGrid list;
    // Refers to a field made by list, which therefore has to be declared before it.
    TStringField& status = list.AddTextField("IDSTATUSMANIF", 1);
    int textsAsked = 0;
};

TEST_F(GridTest, RowsAreTheDatasetsAndCellsDoNotMoveTheCurrentRow) {
    EXPECT_EQ(list.Grid->RowCount(), 0);  // closed
    EXPECT_EQ(list.Grid->CurrentRow(), -1);
    EXPECT_EQ(list.Grid->CellText(0, 0), "");
    list.Load(10);
    EXPECT_EQ(list.Grid->RowCount(), 10);
    EXPECT_EQ(list.Grid->CurrentRow(), 0);
    EXPECT_EQ(list.Grid->CellText(7, 0), "chave 7");
    EXPECT_EQ(list.Grid->CellText(3, 2), "Confirmada");
    EXPECT_EQ(list.Grid->CellText(4, 2), "");
    // Only the two reads of the status column on existing rows asked for a text.
    EXPECT_EQ(textsAsked, 2);
    EXPECT_EQ(list.Grid->CellText(10, 0), "");
    EXPECT_EQ(list.Grid->CellText(0, 3), "");
    // Reading cells of rows 7, 3 and 4 left the dataset on its first record.
    EXPECT_EQ(list.Notes->RecNo(), 1);

    list.Grid->SetCurrentRow(5);
    EXPECT_EQ(list.Notes->RecNo(), 6);
    // A row past the end is cut to the last one, 9 of 10 rows; in an empty dataset there is none
    // to go to and the current row stays -1.
    list.Grid->SetCurrentRow(99);
    EXPECT_EQ(list.Grid->CurrentRow(), 9);
    list.Notes->EmptyDataSet();
    EXPECT_EQ(list.Grid->RowCount(), 0);
    list.Grid->SetCurrentRow(0);
    EXPECT_EQ(list.Grid->CurrentRow(), -1);
}

TEST_F(GridTest, KeysMoveTheCurrentRow) {
    list.Load(10);
    EXPECT_EQ(list.Grid->PageRows(), 4);
    struct TStep {
        std::uint16_t Key;
        int Row;
    };
    // A page is 4 rows: from 1, VK_NEXT goes to 5 and 9, and VK_PRIOR goes from 8 back to 4. Steps
    // past either end stop at row 0 or 9.
    for (TStep step : {TStep{VK_DOWN, 1}, TStep{VK_NEXT, 5}, TStep{VK_NEXT, 9}, TStep{VK_DOWN, 9}, TStep{VK_UP, 8},
                       TStep{VK_PRIOR, 4}, TStep{VK_HOME, 0}, TStep{VK_UP, 0}, TStep{VK_END, 9}}) {
        std::uint16_t key = step.Key;
        list.Grid->KeyDown(key, {});
        // The grid sets the key to 0 once it has used it, even when the row could not move, as
        // with VK_DOWN on the last row. KeyDown writes to its argument, hence the copy.
        EXPECT_EQ(key, 0) << step.Key;
        EXPECT_EQ(list.Grid->CurrentRow(), step.Row) << step.Key;
    }
}

TEST_F(GridTest, ColumnsTakeTheirTitleWidthAndAlignmentFromTheirField) {
    EXPECT_EQ(list.Grid->Columns()[0].Title(), "Chave de Acesso");
    // Numbers on the right, where their digits line up.
    EXPECT_EQ(list.Grid->Columns()[0].Alignment(), taLeftJustify);
    EXPECT_EQ(list.Grid->Columns()[1].Alignment(), taRightJustify);
    EXPECT_EQ(list.Grid->Columns()[2].Alignment(), taLeftJustify);
    EXPECT_EQ(list.Grid->Columns()[0].Width(), 310);
    // An amount of up to 14 characters (999.999.999,99) of 6 pixels, more
    // than its title needs, and a margin of 2 pixels on each side.
    EXPECT_EQ(list.Grid->Columns()[1].Width(), 14 * 6 + 4);
    // A one-character code: its title decides.
    EXPECT_EQ(list.Grid->Columns()[2].Width(), 17 * 6 + 4);
    list.Grid->SetOptions({dgRowSelect});
    // Without a title row the title no longer counts, and the one-character code leaves 10 pixels.
    EXPECT_EQ(list.Grid->Columns()[2].Width(), 1 * 6 + 4);
    list.Grid->Columns()[2].SetTitle("Situação");
    EXPECT_EQ(list.Grid->Columns()[2].Title(), "Situação");

    TColumn& unknown = list.Grid->Columns().Add();
    unknown.SetFieldName("NAOEXISTE");
    // A column whose field does not exist still works: it shows the field name as its title and
    // takes a fixed width.
    EXPECT_EQ(unknown.Field(), nullptr);
    EXPECT_EQ(unknown.Title(), "NAOEXISTE");
    EXPECT_EQ(unknown.Width(), 64);
    EXPECT_EQ(unknown.Alignment(), taLeftJustify);
}

TEST_F(GridTest, ScrollingKeepsWholeRowsAndTheCurrentRowInThePage) {
    list.Load(10);
    ASSERT_EQ(list.Grid->PageRows(), 4);
    list.Grid->SetName("dbgNotas");
    TScriptedUser user;
    user.Click("dbgNotas");
    struct TStep {
        std::uint16_t Key;
        int Current;
        int Top;
    };
    // The page scrolls only as far as needed to hold the current row. Row 9 puts the top at 9 - 3
    // = 6, moving up to 8 leaves it there, row 4 lies above the page and becomes its top, and from
    // 0 a page down to 4 needs only top 1.
    for (TStep step : {TStep{VK_END, 9, 6}, TStep{VK_UP, 8, 6}, TStep{VK_PRIOR, 4, 4}, TStep{VK_HOME, 0, 0},
                       TStep{VK_NEXT, 4, 1}, TStep{VK_NEXT, 8, 5}, TStep{VK_NEXT, 9, 6}}) {
        // The step is captured by value because the script runs in ShowModal, after this loop has
        // ended.
        user.Press(step.Key).Do([this, step](TForm&) {
            EXPECT_EQ(list.Grid->CurrentRow(), step.Current) << step.Key;
            EXPECT_EQ(list.Grid->TopRow(), step.Top) << step.Key;
        });
    }
    user.CloseForm();
    list.Form->ShowModal();

    list.Grid->SetTopRow(2);  // the user scrolled back without moving the current row
    EXPECT_EQ(list.Grid->TopRow(), 2);
    list.Grid->SetTopRow(99);
    // With 10 rows and 4 to a page, the last top is 6.
    EXPECT_EQ(list.Grid->TopRow(), 6) << "never less than a page below the top";
    list.Load(3);
    EXPECT_EQ(list.Grid->TopRow(), 0) << "fewer rows than a page start at the top";
    // The first column alone is 310 pixels wide, so the columns no longer fit.
    list.Grid->SetWidth(300);
    EXPECT_EQ(list.Grid->PageRows(), 3) << "a horizontal scroll bar takes a row's room";
}

TEST_F(GridTest, ACellWiderThanItsRoomGivesItsWholeTextAsHint) {
    TScriptedUser user;  // measures every character as the font's digit: 6 pixels
    list.Load(3);
    list.Grid->SetOptions({dgTitles, dgColLines, dgRowSelect});
    // Room for the 7 characters of "chave 0", a margin on each side and one pixel for the column
    // line.
    list.Grid->Columns()[0].SetWidth(7 * 6 + 2 * TDBGrid::CellTextMargin + 1);
    EXPECT_EQ(list.Grid->CellTextRoom(0), 7 * 6);
    EXPECT_EQ(list.Grid->CellHint(0, 0), "") << "\"chave 0\" takes its room exactly";
    // One pixel less is enough to cut the text, and the hint appears.
    list.Grid->Columns()[0].SetWidth(list.Grid->Columns()[0].Width() - 1);
    EXPECT_EQ(list.Grid->CellHint(0, 0), "chave 0");
    EXPECT_EQ(list.Grid->CellHint(0, 2), "") << "an empty cell";
    EXPECT_EQ(list.Grid->CellHint(7, 0), "") << "a row that does not exist";
    EXPECT_EQ(list.Grid->Columns()[0].Width(), 7 * 6 + 2 * TDBGrid::CellTextMargin) << "widths stay as set";
}

TEST_F(GridTest, OnGetCellHintGetsTheCutTextOfACellThatExistsAndMayChangeIt) {
    TScriptedUser user;  // 6 pixels a character
    list.Load(2);
    list.Grid->SetOptions({dgTitles, dgColLines, dgRowSelect});
    list.Grid->Columns()[0].SetWidth(7 * 6 + 2 * TDBGrid::CellTextMargin);  // "chave 0" is cut
    std::vector<std::string> asked;
    // The hint arrives holding the cut text, or empty when the cell's text fits, and whatever the
    // handler leaves in it is what CellHint returns.
    list.Grid->OnGetCellHint = [&](const TDBGrid& grid, int row, int column, std::string& hint) {
        EXPECT_EQ(&grid, list.Grid);
        asked.push_back(std::to_string(row) + "," + std::to_string(column) + ":" + hint);
        if (column == 1) hint = "valor da linha " + std::to_string(row);
    };
    EXPECT_EQ(list.Grid->CellHint(0, 0), "chave 0");
    EXPECT_EQ(list.Grid->CellHint(1, 1), "valor da linha 1");
    EXPECT_EQ(list.Grid->CellHint(2, 1), "") << "a row that does not exist asks nothing";
    // Cell 1,1 is asked with an empty hint because its text fits; row 2 of two rows is never
    // asked.
    EXPECT_EQ(asked, (std::vector<std::string>{"0,0:chave 0", "1,1:"}));
    EXPECT_EQ(list.Notes->RecNo(), 1) << "the current row stays";
}

TEST_F(GridTest, TheGridLetsGoOfADataSourceDestroyedFirst) {
    list.Load(3);
    // Deleted while the grid still refers to it. The grid must drop the reference, and its
    // columns, which find their fields through the source, then have none.
    delete list.Source;
    EXPECT_EQ(list.Grid->DataSource(), nullptr);
    EXPECT_EQ(list.Grid->RowCount(), 0);
    EXPECT_EQ(list.Grid->Columns()[0].Field(), nullptr);
}

}  // namespace
