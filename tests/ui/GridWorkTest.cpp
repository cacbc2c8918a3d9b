// Working with a grid's rows as a user does, through the scripted user:
// sorting by a title, copying, exporting, finding and the context menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "PendingListPacket.h"
#include "TFormatSettingsScope.h"
#include "TNotesGrid.h"
#include "TScriptedUser.h"
#include "TTempDir.h"
#include "XlsxCells.h"
#include "dataset/TDateTimeField.h"
#include "format/FormatFloat.h"
#include "ui/KeyCodes.h"

namespace {

// Four notes with what makes sorting, copying and exporting hard: accents and
// case, a formula in a name, a ';' and quotes, empty values, equal values.
std::vector<TPendingRow> FourNotes() {
    // Notes 0 and 3 set no issue date here and so keep the default of TPendingRow, which the
    // expected copies show as 03/06/2024 at midnight.
    std::vector<TPendingRow> notes(4);
    // Access keys have 44 digits, and these end in 11, 22, 33 and 44. The tests tell the notes
    // apart by those last two digits.
    notes[0].Key = "35240611111111000191550010000000011000000011";
    notes[0].Name = "Ótica Zeta";
    // The same value as in notes[3], so that sorting by value has a tie. It also needs a thousands
    // point and a padded second decimal when shown.
    notes[0].Value = 1234.5;
    notes[1].Key = "35240522222222000192550010000000021000000022";
    notes[1].Name = "alfa comércio";
    // The one date-time with a time of day. It makes the CSV write the hours for the whole Emissão
    // column, midnight dates included.
    notes[1].Issued = TDateTime::Encode({2024, 5, 1, 10, 30, 0, 0});
    notes[1].Value = std::nullopt;
    notes[1].Status = "1";
    notes[2].Key = "35240633333333000193550010000000031000000033";
    // Starts with '=', which a spreadsheet would read as a formula. The CSV must put an apostrophe
    // before it, while the clipboard and the workbook must keep it unchanged.
    notes[2].Name = "=HYPERLINK(\"x\")";
    notes[2].Issued = std::nullopt;
    notes[2].Value = -2.25;
    notes[3].Key = "35240644444444000194550010000000041000000044";
    // The ';' is the CSV's separator and the quotes are its text marks, so this name comes through
    // intact only if it is quoted and its own quotes are doubled.
    notes[3].Name = "Beta; \"Filial\"";
    notes[3].Value = 1234.5;
    notes[3].Status = "1";
    return notes;
}

// A grid of five columns over a dataset holding the four notes, and a scripted user to work it. A
// test first queues the user's steps, with its checks inside Do, and then calls Run. GoogleTest
// builds a new fixture for each test, so no sorting, selection or search text carries over.
class GridWorkTest : public ::testing::Test {
protected:
    // The members below are initialised before this body runs, so the fields it labels already
    // exist.
    GridWorkTest() {
        list.Form->SetCaption("Pendências de Manifestação");
        name.SetDisplayLabel("Razão Social");
        // Unlike the two text fields, this one is not made by AddTextField, so its name and its
        // dataset have to be set here.
        issued->SetFieldName("DTEMISSAO");
        issued->SetDisplayLabel("Emissão");
        issued->SetDataSet(list.Notes);
        status.SetDisplayLabel("Situação");
        // Changes the text shown, not the value stored: "1" reads as "Ciência" and anything else,
        // an empty status included, as "Sem manifestação". Sorting, finding and copying this
        // column are expected to follow the shown text.
        status.OnGetText = [](TField* field, std::string& text, bool) {
            text = field->AsString() == "1" ? "Ciência" : "Sem manifestação";
        };
        // Puts the amount in Brazilian form: 1234.5 is shown as "R$ 1.234,50" and -2.25 as "R$
        // -2,25". A null value leaves the text as it was, and the copied rows expect an empty cell
        // there.
        list.Value->OnGetText = [](TField* field, std::string& text, bool) {
            if (!field->IsNull()) text = "R$ " + FormatFloat("#,##0.00", field->AsFloat());
        };
        list.Grid->SetName("dbgNotas");
        list.Grid->SetBounds(0, 0, 900, 17 * 6);
        list.Grid->SetOptions({dgTitles, dgColLines, dgRowLines, dgTabs, dgRowSelect});
        // This order fixes the column numbers the tests use: 0 is the key, 1 the name, 2 the issue
        // date, 3 the value and 4 the status.
        for (const char* field : {"NRACESSONFE", "NMRAZSOCEMIT", "DTEMISSAO", "VRNOTAFISC", "IDSTATUSMANIF"})
            list.Grid->Columns().Add().SetFieldName(field);
        list.Notes->SetData(PendingListPacket(FourNotes()));
    }

    // The access keys of the rows in the grid's order, by their last two digits.
    std::vector<std::string> KeyEnds() const {
        // Reads column 0 from the top row down. substr(42) leaves the last two of 44 digits, so a
        // key ending in 0011 gives "11". A cell shorter than 42 characters would throw
        // std::out_of_range.
        std::vector<std::string> ends;
        for (int row = 0; row < list.Grid->RowCount(); ++row) ends.push_back(list.Grid->CellText(row, 0).substr(42));
        return ends;
    }
    // Names the current row by its note and not by its index, so a check still means the same note
    // after a sort has moved it. There must be a current row.
    std::string CurrentKeyEnd() const { return list.Grid->CellText(list.Grid->CurrentRow(), 0).substr(42); }
    // Counts line ends, and the line of titles has one too: one copied row gives 2, four rows give
    // 5.
    long ClipboardLines() const {
        const std::string text = user.ClipboardText();
        return std::count(text.begin(), text.end(), '\n');
    }
    // Runs the script on the form, then checks every item ran.
    void Run() {
        // Closing the form is queued as the last step; without it ShowModal would not return. The
        // queued steps and the checks in Do happen inside ShowModal, so locals they capture must
        // live until Run is over.
        user.CloseForm();
        list.Form->ShowModal();
        user.VerifyDone();
    }

    // Declared first, so the Brazilian formats are in force before the other members are built and
    // until after they are destroyed. The expected texts depend on its decimal comma and its
    // day-first dates.
    TFormatSettingsScope brazilian{TFormatSettings::Brazilian()};
    // Must stay above name, issued and status, because their initialisers use it.
    TNotesGrid list;
    TStringField& name = list.AddTextField("NMRAZSOCEMIT", 250);
    // The form is passed as owner, and the fixture never deletes this field itself.
    TDateTimeField* issued = new TDateTimeField(list.Form.get());
    TStringField& status = list.AddTextField("IDSTATUSMANIF", 1);
    TScriptedUser user;
};

// The line that opens a copy: the column titles, parted by tabs. Its length also serves as the
// offset of the first copied row in the clipboard text.
const std::string kTitles = "Chave de Acesso\tRazão Social\tEmissão\tValor\tSituação\n";

TEST_F(GridWorkTest, ATitleClickSortsByItsFieldAgainReversesAndTheCurrentRowStaysOnItsNote) {
    // What the grid must show after one click. The clicks build on one another: a second click on
    // the same title reverses the order, and a click on another title starts ascending again, so
    // the steps cannot be shuffled freely.
    struct TStep {
        int Column;
        // For example, by value ascending: note 22 is null, 33 has -2.25, and 11 and 44 tie at
        // 1234.5. Descending gives 11, 44, 33, 22, with the tied pair not reversed.
        std::vector<std::string> Order;
        bool Descending;
    };
    // Texts case and accents aside ('=' before letters); empty values first;
    // equal values (notes 11 and 44) in the packet's order both ways.
    const TStep steps[] = {
        {1, {"33", "22", "44", "11"}, false},
        {1, {"11", "44", "22", "33"}, true},
        {3, {"22", "33", "11", "44"}, false},
        {3, {"11", "44", "33", "22"}, true},
        {2, {"33", "22", "11", "44"}, false},
        {4, {"22", "44", "11", "33"}, false},  // by what it shows: "Ciência" before "Sem manifestação"
    };
    user.Click("dbgNotas").Press(VK_DOWN);  // note 22 is current
    // The lambda keeps a reference to the array's element and runs later, inside Run. That works
    // because steps outlives the loop.
    for (const TStep& step : steps)
        user.ClickTitle("dbgNotas", step.Column).Do([&](TForm&) {
            // The same lambda checks six clicks, so the trace tells which column a failure belongs
            // to.
            SCOPED_TRACE("column " + std::to_string(step.Column));
            EXPECT_EQ(KeyEnds(), step.Order);
            EXPECT_EQ(list.Grid->SortColumn(), step.Column);
            EXPECT_EQ(list.Grid->SortDescending(), step.Descending);
            // The note stays current while its index changes: 22 is at row 1 after the first
            // click, row 2 after the second and row 0 after the third.
            EXPECT_EQ(CurrentKeyEnd(), "22");
        });
    Run();

    // Loads the same notes again, in packet order. The sort of the last click, by status, must be
    // applied to them, but the current row goes back to the top.
    list.Notes->SetData(PendingListPacket(FourNotes()));
    EXPECT_EQ(KeyEnds(), steps[5].Order) << "a reload keeps the order";
    EXPECT_EQ(list.Grid->CurrentRow(), 0);
    // The second record tells the two orders apart: sorted by status the dataset starts 22, 44,
    // whereas the packet starts 11, 22.
    list.Notes->First();
    list.Notes->Next();
    EXPECT_EQ(list.Notes->FieldByName("NRACESSONFE")->AsString().substr(42), "44") << "the dataset reads in that order";
}

TEST_F(GridWorkTest, CtrlCCopiesTheCurrentRowAndAfterCtrlAEveryRowAsTheyAreShown) {
    // One Down from the top row makes note 22 current. Its null value appears in the copy as two
    // tabs in a row. The second copy uses Ctrl+Insert, so both copy shortcuts are tried.
    user.Click("dbgNotas")
        .Press(VK_DOWN)
        .Press('C', {ssCtrl})
        .Do([&](TForm&) {
            EXPECT_EQ(
                user.ClipboardText(),
                kTitles +
                    "35240522222222000192550010000000021000000022\talfa comércio\t01/05/2024 10:30:00\t\tCiência\n");
        })
        .Press('A', {ssCtrl})
        .Press(VK_INSERT, {ssCtrl})
        .Do([&](TForm&) {
            EXPECT_TRUE(list.Grid->AllRowsSelected());
            // Dates at midnight are shown without a time, so 03/06/2024 stands alone while note 22
            // keeps its 10:30:00. The CSV export differs in this.
            EXPECT_EQ(
                user.ClipboardText(),
                kTitles +
                    "35240611111111000191550010000000011000000011\tÓtica Zeta\t03/06/2024\tR$ 1.234,50\tSem "
                    "manifestação\n"
                    "35240522222222000192550010000000021000000022\talfa comércio\t01/05/2024 10:30:00\t\tCiência\n"
                    "35240633333333000193550010000000031000000033\t=HYPERLINK(\"x\")\t\tR$ -2,25\tSem manifestação\n"
                    "35240644444444000194550010000000041000000044\tBeta; \"Filial\"\t03/06/2024\tR$ "
                    "1.234,50\tCiência\n")
                << "the cells as shown, with no guard the grid does not show";
        })
        .ClickRow("dbgNotas", 1)
        .Do([&](TForm&) {
            EXPECT_FALSE(list.Grid->AllRowsSelected()) << "a click on the current row ends it too";
            EXPECT_EQ(list.Grid->CurrentRow(), 1);
        })
        .Press('A', {ssCtrl})
        .ClickTitle("dbgNotas", 0)
        .Do([&](TForm&) { EXPECT_TRUE(list.Grid->AllRowsSelected()) << "sorting keeps every row selected"; })
        .Press(VK_DOWN)
        .Press('C', {ssCtrl})
        .Do([&](TForm&) {
            EXPECT_FALSE(list.Grid->AllRowsSelected()) << "moving ends the selection of every row";
            // The titles and one row, so the copy is back to the current row.
            EXPECT_EQ(ClipboardLines(), 2);
        });
    Run();
}

TEST_F(GridWorkTest, ExportWritesEveryRowInTheGridsOrderAsABrazilianSpreadsheetsCsv) {
    TTempDir folder;
    const std::filesystem::path path = folder.Path() / "notas.csv";
    // Sorting by value first gives 22, 33, 11, 44, which differs from the packet's order. The file
    // can match only if the export follows the grid.
    user.Click("dbgNotas")
        .ClickTitle("dbgNotas", 3)
        .RightClickRow("dbgNotas", 0)
        .ChooseMenuItem("Exportar CSV…")
        .SaveAs(path.string());
    Run();

    const auto saves = user.Records(TScriptedRecord::TKind::SaveFile);
    // An assertion and not an expectation, because the next lines index the first record.
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0]->Text, "Exportar CSV");
    EXPECT_EQ(saves[0]->Offered, "Pendências de Manifestação.csv") << "named after the form";
    const auto progress = user.Records(TScriptedRecord::TKind::ProgressShown);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0]->Text, "Exportando 4 linhas…");
    EXPECT_EQ(user.Records(TScriptedRecord::TKind::ProgressHidden).size(), 1u);

    // Binary mode keeps the "\r\n" line ends as written, so they are compared too.
    std::ifstream in(path, std::ios::binary);
    std::stringstream written;
    written << in.rdbuf();
    // Numbers by value with a decimal comma, without the display's "R$" and
    // thousands points; date-times dd/mm/yyyy hh:mm:ss, as the column holds
    // one that is not at midnight; texts as shown and quoted, so the keys
    // stay texts; a formula as text.
    EXPECT_EQ(written.str(),
              "\xEF\xBB\xBF"
              "\"Chave de Acesso\";\"Razão Social\";\"Emissão\";\"Valor\";\"Situação\"\r\n"
              "\"35240522222222000192550010000000021000000022\";\"alfa comércio\";01/05/2024 10:30:00;;\"Ciência\"\r\n"
              "\"35240633333333000193550010000000031000000033\";\"'=HYPERLINK(\"\"x\"\")\";;-2,25;\"Sem "
              "manifestação\"\r\n"
              "\"35240611111111000191550010000000011000000011\";\"Ótica Zeta\";03/06/2024 00:00:00;1234,50;\"Sem "
              "manifestação\"\r\n"
              "\"35240644444444000194550010000000041000000044\";\"Beta; \"\"Filial\"\"\";03/06/2024 00:00:00;1234,50;"
              "\"Ciência\"\r\n");
    // The CSV must be the folder's one entry, so a temporary file left by the export would raise
    // the count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1) << "no file left beside it";
}

TEST_F(GridWorkTest, TheWorkbookExportKeepsKeysAsTextsAmountsAsNumbersAndDatesAsDates) {
    TTempDir folder;
    const std::filesystem::path path = folder.Path() / "notas.xlsx";
    // No title is clicked here. The titles fill row 1 of the sheet and the four notes rows 2 to 5.
    user.Click("dbgNotas").RightClickRow("dbgNotas", 0).ChooseMenuItem("Exportar planilha…").SaveAs(path.string());
    Run();

    const auto saves = user.Records(TScriptedRecord::TKind::SaveFile);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0]->Text, "Exportar planilha");
    EXPECT_EQ(saves[0]->Offered, "Pendências de Manifestação.xlsx");
    std::ifstream in(path, std::ios::binary);
    std::stringstream written;
    written << in.rdbuf();
    const auto cells = XlsxCells(written.str());
    EXPECT_EQ(cells.at("A1").Text, "Chave de Acesso");
    EXPECT_EQ(cells.at("E1").Text, "Situação");
    // A 44-digit key stored as a number would lose digits, as a double holds about 15 to 17. Hence
    // the check on both the cell's type and its full length.
    for (const char* key : {"A2", "A3", "A4", "A5"}) {
        EXPECT_TRUE(cells.at(key).IsText) << key;
        EXPECT_EQ(cells.at(key).Text.size(), 44u) << key;
    }
    // Gathered over the whole sheet, so these checks do not depend on where a cell stands.
    bool formulaAsText = false, amount = false, date = false;
    for (const auto& [ref, cell] : cells) {
        formulaAsText |= cell.IsText && cell.Text == "=HYPERLINK(\"x\")";
        // Comparing with == is sound here, since 1234.5 has an exact binary form. The "R$" of the
        // grid must not turn the amount into a text.
        amount |= !cell.IsText && cell.Number == 1234.5 && cell.Format == "#,##0.00";
        // A workbook stores a date as a number, and only the cell's format makes it a date, so
        // both are checked.
        date |= !cell.IsText && IsDateFormat(cell.Format);
    }
    EXPECT_TRUE(formulaAsText) << "a text cell, without the guard";
    EXPECT_TRUE(amount);
    EXPECT_TRUE(date);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1) << "no file left beside it";
}

TEST_F(GridWorkTest, AnExportAsksBeforeReplacingAFileAndAFailureSaysWhyAndLeavesNothingBehind) {
    TTempDir folder;
    // The folder nao-existe is never created, so writing there must fail.
    const std::string missing = (folder.Path() / "nao-existe" / "notas.csv").string();
    const std::string kept = (folder.Path() / "notas.csv").string();
    const std::string taken = (folder.Path() / "pasta.csv").string();
    // The temporary stream closes at the end of this statement, so the old content is on disk
    // before the export looks for the file.
    std::ofstream(kept) << "antigo";
    std::filesystem::create_directory(taken);
    // Only queues the steps. The dialog an export is to raise must be answered by the step queued
    // right after it.
    auto exportTo = [&](const std::string& path) {
        user.RightClickRow("dbgNotas", 1).ChooseMenuItem("Exportar CSV…").SaveAs(path);
    };
    user.Click("dbgNotas");
    exportTo(missing);
    user.AnswerDialog(mrOk, "Não foi possível gravar o arquivo " + missing +
                                ": a pasta não existe. Escolha outra pasta, ou libere espaço, e tente de novo.");
    exportTo(kept);
    user.AnswerDialog(mrNo, "O arquivo " + kept + " já existe. Deseja substituí-lo?");
    exportTo(taken);
    user.AnswerDialog(mrYes).AnswerDialog(mrOk);  // a folder cannot be replaced by a file
    // Cancelling the save prompt must raise no dialog, so no answer is queued for it.
    user.RightClickRow("dbgNotas", 1).ChooseMenuItem("Exportar CSV…").CancelSave();
    int exits = 0;
    list.Grid->OnExit = [&](TObject*) { ++exits; };
    // Queued before Run adds the closing of the form, so a focus change caused by closing is not
    // counted.
    user.Do([&](TForm&) { EXPECT_EQ(exits, 0) << "the dialogs never took the focus from the grid"; });
    Run();
    // Of the four attempts, those to the missing folder and over the folder pasta.csv get as far
    // as writing. The one answered No and the cancelled one do not.
    EXPECT_EQ(user.Records(TScriptedRecord::TKind::ProgressShown).size(), 2u) << "none when not written";
    EXPECT_EQ(user.Records(TScriptedRecord::TKind::ProgressHidden).size(), 2u) << "hidden on failure too";
    std::ifstream in(kept);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "antigo");
    EXPECT_TRUE(std::filesystem::is_directory(taken));
    // The two entries are the ones made above, notas.csv and pasta.csv.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2) << "no half-written file";
}

TEST_F(GridWorkTest, CtrlFFindsTheNextRowHoldingAnyPartOfItsKeyAndF3LooksAgain) {
    // No key, name or other shown cell holds this text, so the search goes through the rows
    // without a match.
    const std::string none = "Nenhuma linha contém \"99999\". Verifique o texto procurado.";
    // The search starts below the current row and wraps. "0001 9355" becomes 00019355, which only
    // key 33 holds. "OTICA" then passes row 3 and finds note 11 at the top. "ciencia" matches the
    // shown status, which notes 22 and 44 share, so F3 goes to 44 and then round to 22.
    user.Click("dbgNotas")
        // Blanks aside, as an invoice prints the key in groups of four digits.
        .Press('F', {ssCtrl})
        .EnterText("0001 9355")
        .Do([&](TForm&) { EXPECT_EQ(CurrentKeyEnd(), "33"); })
        // Case and accents aside, in any column; from the row below round to the top.
        .Press('F', {ssCtrl})
        .EnterText("OTICA")
        .Do([&](TForm&) { EXPECT_EQ(CurrentKeyEnd(), "11"); })
        .Press('F', {ssCtrl})
        .EnterText("ciencia")
        .Do([&](TForm&) { EXPECT_EQ(CurrentKeyEnd(), "22"); })
        .Press(VK_F3)
        .Do([&](TForm&) { EXPECT_EQ(CurrentKeyEnd(), "44"); })
        .Press(VK_F3)
        .Do([&](TForm&) { EXPECT_EQ(CurrentKeyEnd(), "22") << "round from the top"; })
        .Press('F', {ssCtrl})
        .EnterText("99999")
        .AnswerDialog(mrOk, none)
        .Do([&](TForm&) { EXPECT_EQ(CurrentKeyEnd(), "22") << "not found: the row stays"; })
        .Press('F', {ssCtrl})
        .CancelText();
    Run();
    const auto prompts = user.Records(TScriptedRecord::TKind::TextPrompt);
    // One prompt for each of the five Ctrl+F. The two F3 presses must open none, as they reuse the
    // last text.
    ASSERT_EQ(prompts.size(), 5u);
    EXPECT_EQ(prompts[0]->Caption, "Localizar");
    EXPECT_EQ(prompts[0]->Offered, "");
    EXPECT_EQ(prompts[4]->Offered, "99999") << "the prompt offers the last text";
}

TEST_F(GridWorkTest, TheContextMenuMovesToTheRowClickedAndOffersWhatTheKeysDo) {
    user.Click("dbgNotas")
        .RightClickRow("dbgNotas", 2)
        .ChooseMenuItem("Copiar")
        .Do([&](TForm&) {
            EXPECT_EQ(CurrentKeyEnd(), "33");
            // Skips the line of titles and takes the 44 digits that follow, the key of the first
            // copied row.
            EXPECT_EQ(user.ClipboardText().substr(kTitles.size(), 44), "35240633333333000193550010000000031000000033");
        })
        .RightClickRow("dbgNotas", 0)
        .ChooseMenuItem("Selecionar todas as linhas")
        .RightClickRow("dbgNotas", 3)
        .ChooseMenuItem("Copiar")
        .Do([&](TForm&) {
            // Row 3 was clicked, yet note 11 at row 0 is still current: with every row selected, a
            // right click does not move.
            EXPECT_EQ(CurrentKeyEnd(), "11") << "a right click keeps every row selected";
            EXPECT_EQ(ClipboardLines(), 5);
        })
        .Press(VK_APPS)
        .DismissMenu()
        .Do([&](TForm&) { list.Notes->EmptyDataSet(); })
        .RightClickRow("dbgNotas", -1)
        .DismissMenu();
    Run();

    const auto menus = user.Records(TScriptedRecord::TKind::Menu);
    // Four right clicks and the menu key, each opening one menu.
    ASSERT_EQ(menus.size(), 5u);
    // Turns a menu into one line of text, so captions, shortcuts, order and state are compared at
    // once. A disabled item reads like "Localizar a próxima F3 (off)|".
    auto describe = [](const TScriptedRecord& menu) {
        std::string items;
        for (const TMenuItem& item : menu.MenuItems)
            items += item.Caption + (item.ShortCut.empty() ? "" : " " + item.ShortCut) +
                     (item.Enabled ? "" : " (off)") + "|";
        return items;
    };
    EXPECT_EQ(menus[0]->ControlName, "dbgNotas");
    EXPECT_EQ(describe(*menus[0]),
              "Copiar Ctrl+C|Selecionar todas as linhas Ctrl+A|Localizar… Ctrl+F|"
              "Localizar a próxima F3 (off)|Exportar CSV…|Exportar planilha…|")
        << "nothing to look for again yet";
    // This menu was opened after the dataset was emptied, with -1 because there is no row left to
    // click.
    EXPECT_EQ(describe(*menus[4]),
              "Copiar Ctrl+C (off)|Selecionar todas as linhas Ctrl+A (off)|Localizar… Ctrl+F (off)|"
              "Localizar a próxima F3 (off)|Exportar CSV… (off)|Exportar planilha… (off)|")
        << "no rows";
}

}  // namespace

// A form's own items come after the grid's, enabled by their own rule (by
// default while there are rows), and work on the rows the user chose: the
// current one, or every one after Ctrl+A, in the grid's order.
TEST_F(GridWorkTest, AFormsMenuItemsComeAfterTheGridsAndGetTheChosenRows) {
    // Takes the result of ChosenRows at each use of "Marcar", so both choices can be compared
    // after the script has ended.
    std::vector<std::vector<int>> chosen;
    list.Grid->AddMenuAction({"Marcar", "", nullptr, [&](TDBGrid& grid) { chosen.push_back(grid.ChosenRows()); }});
    // Its rule refuses even while there are rows, which shows that a form's own rule replaces the
    // default one.
    list.Grid->AddMenuAction({"Nunca", "Ctrl+M", [](const TDBGrid&) { return false; }, [](TDBGrid&) {}});
    // The first "Marcar" gets row 2, the one right-clicked. The second comes after Ctrl+A and gets
    // all four rows, although the right click was on row 1.
    user.Click("dbgNotas")
        .RightClickRow("dbgNotas", 2)
        .ChooseMenuItem("Marcar")
        .ClickTitle("dbgNotas", 0)
        .Press('A', TShiftState{ssCtrl})
        .RightClickRow("dbgNotas", 1)
        .ChooseMenuItem("Marcar")
        .Do([&](TForm&) { list.Notes->EmptyDataSet(); })
        .RightClickRow("dbgNotas", -1)
        .DismissMenu();
    Run();

    // These are row indexes in the grid, not notes, so after the sort by key they still read 0 to
    // 3.
    EXPECT_EQ(chosen, (std::vector<std::vector<int>>{{2}, {0, 1, 2, 3}}));
    EXPECT_TRUE(list.Grid->ChosenRows().empty()) << "no rows, none chosen";
    const auto menus = user.Records(TScriptedRecord::TKind::Menu);
    ASSERT_EQ(menus.size(), 3u);
    // Six items of the grid and the two added ones, which therefore stand at 6 and 7.
    ASSERT_EQ(menus[0]->MenuItems.size(), 8u);
    EXPECT_EQ(menus[0]->MenuItems[6].Caption, "Marcar");
    EXPECT_TRUE(menus[0]->MenuItems[6].Enabled);
    EXPECT_EQ(menus[0]->MenuItems[7].ShortCut, "Ctrl+M");
    EXPECT_FALSE(menus[0]->MenuItems[7].Enabled);
    EXPECT_FALSE(menus[2]->MenuItems[6].Enabled) << "no rows";
}
