#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TNotesGrid.h"
#include "ui/KeyCodes.h"

namespace {

// Part of the pending list: access key, value and status code.
class GridTest : public ::testing::Test {
protected:
    GridTest() {
        status.SetDisplayLabel("Sit. Manifestação");
        status.OnGetText = [this](TField* field, std::string& text, bool) {
            ++textsAsked;
            text = field->AsString() == "1" ? "Confirmada" : "";
        };
        list.Grid->SetBounds(0, 0, 400, 17 * 5 + 4);  // a title row and four data rows
        list.Grid->SetOptions({dgTitles, dgTabs, dgRowSelect});
        for (const char* name : {"NRACESSONFE", "VRNOTAFISC", "IDSTATUSMANIF"})
            list.Grid->Columns().Add().SetFieldName(name);
        list.Grid->Columns()[0].SetWidth(310);
    }

    TNotesGrid list;
    TStringField& status = list.AddTextField("IDSTATUSMANIF", 1);
    TDBGrid* grid = list.Grid;
    TClientDataSet* notes = list.Notes;
    int textsAsked = 0;
};

TEST_F(GridTest, RowsAreTheDatasetsAndCellsDoNotMoveTheCurrentRow) {
    EXPECT_EQ(grid->RowCount(), 0);  // closed
    EXPECT_EQ(grid->CurrentRow(), -1);
    EXPECT_EQ(grid->CellText(0, 0), "");
    list.Load(10);
    EXPECT_EQ(grid->RowCount(), 10);
    EXPECT_EQ(grid->CurrentRow(), 0);
    EXPECT_EQ(grid->CellText(7, 0), "chave 7");
    EXPECT_EQ(grid->CellText(3, 2), "Confirmada");
    EXPECT_EQ(grid->CellText(4, 2), "");
    EXPECT_EQ(textsAsked, 2);
    EXPECT_EQ(grid->CellText(10, 0), "");
    EXPECT_EQ(grid->CellText(0, 3), "");
    EXPECT_EQ(notes->RecNo(), 1);

    grid->SetCurrentRow(5);
    EXPECT_EQ(notes->RecNo(), 6);
    grid->SetCurrentRow(99);
    EXPECT_EQ(grid->CurrentRow(), 9);
    notes->EmptyDataSet();
    EXPECT_EQ(grid->RowCount(), 0);
    grid->SetCurrentRow(0);
    EXPECT_EQ(grid->CurrentRow(), -1);
}

TEST_F(GridTest, KeysMoveTheCurrentRow) {
    list.Load(10);
    EXPECT_EQ(grid->PageRows(), 4);
    struct TStep {
        std::uint16_t Key;
        int Row;
    };
    for (TStep step : {TStep{VK_DOWN, 1}, TStep{VK_NEXT, 5}, TStep{VK_NEXT, 9}, TStep{VK_DOWN, 9},
                       TStep{VK_UP, 8}, TStep{VK_PRIOR, 4}, TStep{VK_HOME, 0}, TStep{VK_UP, 0},
                       TStep{VK_END, 9}}) {
        std::uint16_t key = step.Key;
        grid->KeyDown(key, {});
        EXPECT_EQ(key, 0) << step.Key;
        EXPECT_EQ(grid->CurrentRow(), step.Row) << step.Key;
    }
}

TEST_F(GridTest, ColumnsTakeTheirTitleWidthAndAlignmentFromTheirField) {
    EXPECT_EQ(grid->Columns()[0].Title(), "Chave de Acesso");
    // Numbers on the right, where their digits line up.
    EXPECT_EQ(grid->Columns()[0].Alignment(), taLeftJustify);
    EXPECT_EQ(grid->Columns()[1].Alignment(), taRightJustify);
    EXPECT_EQ(grid->Columns()[2].Alignment(), taLeftJustify);
    EXPECT_EQ(grid->Columns()[0].Width(), 310);
    // A float shows 10 characters of 6 pixels, more than its title needs.
    EXPECT_EQ(grid->Columns()[1].Width(), 10 * 6 + 4);
    // A one-character code: its title decides.
    EXPECT_EQ(grid->Columns()[2].Width(), 17 * 6 + 4);
    grid->SetOptions({dgRowSelect});
    EXPECT_EQ(grid->Columns()[2].Width(), 1 * 6 + 4);
    grid->Columns()[2].SetTitle("Situação");
    EXPECT_EQ(grid->Columns()[2].Title(), "Situação");

    TColumn& unknown = grid->Columns().Add();
    unknown.SetFieldName("NAOEXISTE");
    EXPECT_EQ(unknown.Field(), nullptr);
    EXPECT_EQ(unknown.Title(), "NAOEXISTE");
    EXPECT_EQ(unknown.Width(), 64);
    EXPECT_EQ(unknown.Alignment(), taLeftJustify);
}

TEST_F(GridTest, TheGridLetsGoOfADataSourceDestroyedFirst) {
    list.Load(3);
    delete list.Source;
    EXPECT_EQ(grid->DataSource(), nullptr);
    EXPECT_EQ(grid->RowCount(), 0);
    EXPECT_EQ(grid->Columns()[0].Field(), nullptr);
}

}  // namespace
