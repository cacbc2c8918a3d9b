// What the user reads in the grid: the situation, status and value texts,
// the dates, and the six columns.
#include <gtest/gtest.h>

#include "TFormatSettingsScope.h"
#include "TModuleHarness.h"
#include "dataset/TClientDataSet.h"
#include "dataset/TField.h"
#include "format/TFormatSettings.h"
#include "ui/TDBGrid.h"

namespace {

// A test describes the notes as rows, and Open feeds them to the scripted server and runs the
// screen from showing to closing. The tables keep their rows after the screen is closed, so texts
// are read afterwards, from the dataset by Texts or from the grid's cells. All expected numbers
// and dates rely on the Brazilian settings that the fixture holds for its lifetime.
class DisplayText : public ::testing::Test {
protected:
    // Opens the screen once over these notes (shown, then closed by the
    // user), so the tables hold them.
    void Open(const std::vector<TPendingRow>& rows) {
        // The rows must be scripted before IniProc, which loads the tables while it runs.
        host.ScriptOpening(TModuleHarness::TypicalFiltro(), rows);
        host.User().AnswerDialog(mrOk).CloseForm();
        host.IniProc();
    }

    // The display text of field at every row.
    std::vector<std::string> Texts(const char* field) {
        TClientDataSet& table = host.Find<TClientDataSet>("cdsPendencias");
        std::vector<std::string> texts;
        // Walks by row number, without moving the table's current row; the result is in row order,
        // so it can be compared with a list of expected texts.
        for (int row = 0; row < table.RecordCount(); ++row)
            texts.push_back(table.FieldByName(field)->DisplayTextAt(row));
        return texts;
    }

    TModuleHarness host;
    TFormatSettingsScope brazilian{TFormatSettings::Brazilian()};  // after host: it goes before host does
};

// Makes one row for each code and sets only the chosen member, so one helper serves both the
// situation and the status. The other members keep their defaults, and row i always belongs to
// codes[i].
std::vector<TPendingRow> WithCodes(std::string TPendingRow::*member, const std::vector<std::string>& codes) {
    std::vector<TPendingRow> rows(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) rows[i].*member = codes[i];
    return rows;
}

TEST_F(DisplayText, SituationCodesShowTheirMessagesOthersAnEmptyCell) {
    // The codes "0" to "6" have messages. "7" lies just past them, "A" is no digit and "" is no
    // code; these three must give empty cells, not the raw code.
    Open(WithCodes(&TPendingRow::Situation, {"0", "1", "2", "3", "4", "5", "6", "7", "A", ""}));

    EXPECT_EQ(Texts("IDSITUACAO"),
              (std::vector<std::string>{
                  "Nota fiscal marcada como Ciência da Operação.", "Nota fiscal com erro na manifestação.",
                  "Nota fiscal emitida e inexistente no sistema.", "Nota fiscal manifestada inexistente no sistema.",
                  "Nota fiscal cancelada ou com uso denegado lançada no sistema.",
                  "Nota fiscal cancelada ou com uso denegado manifestasda como confirmação da operação.",
                  "Nota manifestada como Operação não realizada ou Desconhecimento da operação e existente "
                  "no sistema.",
                  "", "", ""}));
}

TEST_F(DisplayText, StatusCodesShowTheirMessagesOthersAnEmptyCell) {
    // Here the messages end at "5", so "6", which is a valid situation, is already unknown as a
    // status.
    Open(WithCodes(&TPendingRow::Status, {"0", "1", "2", "3", "4", "5", "6", "X", ""}));

    EXPECT_EQ(Texts("IDSTATUSMANIF"),
              (std::vector<std::string>{"Sem Manifestação", "Confirmada", "Desconhecida", "Op. não Realizada",
                                        "Ciência da Emissão", "Com Erro", "", "", ""}));
}

TEST_F(DisplayText, ValuesUnderBrazilianSettingsAndNoValueAsAnEmptyCell) {
    // No value and zero are different: the first is an empty cell, the second "0,00". Two cases
    // concern rounding to two decimals: 999.999 becomes 1000 and so gains a thousands separator,
    // and -0.001 becomes zero and must lose its minus sign.
    const std::vector<std::pair<std::optional<double>, std::string>> cases = {
        {std::nullopt, ""},    {0.0, "0,00"},    {1234567.891, "1.234.567,89"}, {-2.5, "-2,50"}, {0.5, "0,50"},
        {999.999, "1.000,00"}, {-0.001, "0,00"},
    };
    std::vector<TPendingRow> rows(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) rows[i].Value = cases[i].first;
    Open(rows);

    std::vector<std::string> expected;
    for (const auto& c : cases) expected.push_back(c.second);
    // One comparison of whole lists: expected[i] belongs to cases[i] because Open keeps the order
    // of the rows.
    EXPECT_EQ(Texts("VRNOTAFISC"), expected);
}

TEST_F(DisplayText, IssueDatesShowTheTimeUnlessItIsMidnight) {
    std::vector<TPendingRow> rows(3);
    // A date without a time is midnight, so exactly this value is shown without "00:00:00".
    rows[0].Issued = TDateTime::EncodeDate(2024, 6, 3);
    rows[1].Issued = TDateTime::Encode({2024, 6, 3, 14, 30, 5});
    // No date at all gives an empty cell rather than the text of a zero date.
    rows[2].Issued = std::nullopt;
    Open(rows);

    EXPECT_EQ(Texts("DTEMISSAO"), (std::vector<std::string>{"03/06/2024", "03/06/2024 14:30:05", ""}));
}

TEST_F(DisplayText, KeysAndNamesShowUnchanged) {
    std::vector<TPendingRow> rows(1);
    rows[0].Name = "Comércio de Peças São João Ltda";
    Open(rows);

    // The key is the default one of TPendingRow; it is compared with the row itself, so the test
    // does not depend on its digits.
    EXPECT_EQ(Texts("NRACESSONFE"), std::vector<std::string>{rows[0].Key});
    EXPECT_EQ(Texts("NMRAZSOCEMIT"), std::vector<std::string>{rows[0].Name});
}

TEST_F(DisplayText, TheGridShowsSixColumnsInItsOwnOrderAndNeverTheCompany) {
    std::vector<TPendingRow> rows(2);
    // Only row 1 gets codes and a value; row 0 keeps the defaults, and its status cell is read
    // below for contrast.
    rows[1].Situation = "2";
    rows[1].Status = "1";
    rows[1].Value = 1500.0;
    Open(rows);
    TDBGrid& grid = host.Find<TDBGrid>("dbgPendencias");

    struct TExpected {
        const char* Field;
        const char* Title;
        int Width;  // 0: the default for its field
    };
    const TExpected expected[] = {{"NRACESSONFE", "Chave de Acesso", 310},
                                  {"NMRAZSOCEMIT", "Razão Social", 238},
                                  {"DTEMISSAO", "Emissão", 73},
                                  {"VRNOTAFISC", "Valor", 0},
                                  {"IDSTATUSMANIF", "Sit. Manifestação", 0},
                                  {"IDSITUACAO", "Observação", 325}};
    // An ASSERT, because the loop indexes six columns and must not run when there are fewer.
    ASSERT_EQ(grid.Columns().Count(), 6);
    for (int i = 0; i < 6; ++i) {
        const TColumn& column = grid.Columns()[i];
        SCOPED_TRACE(expected[i].Field);
        EXPECT_EQ(column.FieldName(), expected[i].Field);
        EXPECT_EQ(column.Title(), expected[i].Title);
        EXPECT_TRUE(column.Visible());
        // A column listed with 0 must have no width of its own. Its actual width then comes from
        // the field, so it is not compared.
        EXPECT_EQ(column.HasExplicitWidth(), expected[i].Width != 0);
        if (expected[i].Width != 0) {
            EXPECT_EQ(column.Width(), expected[i].Width);
        }
    }
    // The cells the grid draws come through the same handlers, row by row,
    // without moving the table's current row.
    TClientDataSet& table = host.Find<TClientDataSet>("cdsPendencias");
    // Puts the current row on record 1, so that the last check can show that reading cells of row
    // 1 did not move it.
    table.First();
    // The second argument is the column's position in the list above: 3 is the value, 4 the
    // status, 5 the situation.
    EXPECT_EQ(grid.CellText(1, 3), "1.500,00");
    EXPECT_EQ(grid.CellText(1, 4), "Confirmada");
    EXPECT_EQ(grid.CellText(1, 5), "Nota fiscal emitida e inexistente no sistema.");
    EXPECT_EQ(grid.CellText(0, 4), "Sem Manifestação");
    EXPECT_EQ(table.RecNo(), 1);
}

TEST_F(DisplayText, CellsThatDoNotFitTheirColumnGiveTheirWholeTextAsHint) {
    // The scripted user measures every character as the font's digit (6
    // pixels); each case is a cut text beside one of the same column that fits.
    struct TCase {
        const char* What;
        int Column;
        TPendingRow Cut;
        TPendingRow Fits;
    };
    // Starts from a default row and applies one change, so that a note differs from the others
    // only in the cell under test.
    auto note = [](auto change) {
        TPendingRow row;
        change(row);
        return row;
    };
    // At 6 pixels a character, the date with its time takes 19 * 6 = 114 of 73 pixels, and the
    // date alone 60. The long situation takes 84 * 6 = 504 of 325, the short one 222. The long
    // name takes 54 * 6 = 324 of 238, the short one 186. The values have 16 and 14 characters, so
    // the column's default width must lie between the two.
    const TCase cases[] = {
        {"issue date with its time", 2, note([](TPendingRow& r) {
             r.Issued = TDateTime::Encode({2024, 6, 3, 14, 30, 5});
         }),
         note([](TPendingRow& r) { r.Issued = TDateTime::EncodeDate(2024, 6, 3); })},
        {"situation", 5, note([](TPendingRow& r) { r.Situation = "5"; }),
         note([](TPendingRow& r) { r.Situation = "1"; })},
        {"long issuer name", 1, note([](TPendingRow& r) { r.Name = std::string(40, 'x') + " Comércio Ltda"; }),
         note([](TPendingRow& r) { r.Name = "Comércio de Peças São João Ltda"; })},
        {"value past the default width", 3, note([](TPendingRow& r) { r.Value = 1234567890.12; }),
         note([](TPendingRow& r) { r.Value = 999999999.99; })},
    };
    // One list: the cut notes first, then those that fit; every other
    // column of them fits.
    std::vector<TPendingRow> rows;
    // With four cases the cut notes become rows 0 to 3 and the fitting ones rows 4 to 7, so the
    // partner of row i is row count + i.
    for (const TCase& c : cases) rows.push_back(c.Cut);
    for (const TCase& c : cases) rows.push_back(c.Fits);
    Open(rows);
    TDBGrid& grid = host.Find<TDBGrid>("dbgPendencias");
    const int count = static_cast<int>(std::size(cases));
    for (int i = 0; i < count; ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE(c.What);
        // Without this check an empty cell with an empty hint would pass the comparison below.
        EXPECT_FALSE(grid.CellText(i, c.Column).empty());
        EXPECT_EQ(grid.CellHint(i, c.Column), grid.CellText(i, c.Column));
        // For case 2, the issuer name, this reads row 4 + 2 = 6 in column 1. A text that fits
        // gives no hint, and the cell's text is printed if one appears.
        EXPECT_EQ(grid.CellHint(count + i, c.Column), "") << grid.CellText(count + i, c.Column);
    }
}

}  // namespace
