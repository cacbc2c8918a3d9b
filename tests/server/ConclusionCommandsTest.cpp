// The history of conclusions through the real binary: as a table, filtered,
// and as a CSV file or an .xlsx workbook for a Brazilian spreadsheet.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "AdminCommands.h"
#include "XlsxCells.h"

using namespace server;
using namespace servertest;

namespace {

// Fills the store directly, so that the time of each conclusion is fixed, and leaves the tests
// only to read it through the conclusions command. The same two conclusions are then expected as a
// table, as CSV and as a workbook, so a change to this data changes the expected values of all
// three.
class ConclusionCommandsTest : public AdminCommandsTest {
protected:
    // Two conclusions: ana's of company 01 in January (notes of 1.5 and
    // 1234.5, and one without value), bia's of company 02 in February.
    void SetUp() override {
        Init();
        // The order matters: operators, companies and IEs come first, then the notes that name
        // them, and the conclusions last, since they count the notes already there.
        WithStore([](TStore& store) {
            store.AddOperator({"ana", HashPassword("x", kTestIterations), true, true});
            store.AddOperator({"bia", HashPassword("x", kTestIterations), true, true});
            // The semicolon and the quotes in this name are the CSV separator and quote mark, so
            // the export must escape them.
            store.AddCompany({"01", "Atacado; \"Sul\""});
            store.AddCompany({"02", "Empresa Dois"});
            store.AddStateRegistration({"01", "100", 10, Date(2026, 1, 10)});
            store.AddStateRegistration({"02", "200", 10, Date(2026, 2, 10)});
            const TDateTime issued = At(2026, 1, 5, 10, 0);
            ASSERT_TRUE(store
                            .ImportNotes({{"01", "100", Key(1), "E", issued, 1.5, '0', '0'},
                                          {"01", "100", Key(2), "E", issued, 1234.5, '0', '0'},
                                          {"01", "100", Key(3), "E", issued, {}, '0', '0'},
                                          {"02", "200", Key(4), "E", issued, 10.0, '0', '0'}})
                            .Problems.empty());
            store.Conclude({"01", "100", Date(2026, 1, 10), "ana"}, At(2026, 1, 10, 9, 5, 30));
            // Made on 11 February for the closing of 10 February; the two dates differ so that a
            // filter on the wrong one is noticed.
            store.Conclude({"02", "200", Date(2026, 2, 10), "bia"}, At(2026, 2, 11, 17, 0));
        });
    }
};

}  // namespace

TEST_F(ConclusionCommandsTest, TheHistorySaysWhoWhenWhichClosingAndHowManyNotes) {
    using TRows = std::vector<std::vector<std::string>>;
    const std::vector<std::string> header = {"Concluída em", "Operador", "Empresa",        "IE",
                                             "Fechamento",   "Notas",    "Valor das notas"};
    // The value is 1.5 + 1234.5 = 1236,00; the note without value adds nothing but is still
    // counted among the 3.
    const std::vector<std::string> ana = {
        "2026-01-10 09:05:30", "ana", "01 Atacado; \"Sul\"", "100", "2026-01-10", "3", "1236,00"};
    const std::vector<std::string> bia = {
        "2026-02-11 17:00:00", "bia", "02 Empresa Dois", "200", "2026-02-10", "1", "10,00"};
    EXPECT_EQ(Table(Ok({"conclusions"}).Out), (TRows{header, ana, bia}));
    EXPECT_EQ(Table(Ok({"conclusions", "--from", "2026-02-11"}).Out), (TRows{header, bia})) << "the day it was made";
    // bia's closing is 2026-02-10 but she concluded it a day later, so she is left out.
    EXPECT_EQ(Table(Ok({"conclusions", "--to", "2026-02-10"}).Out), (TRows{header, ana}));
    EXPECT_EQ(Table(Ok({"conclusions", "--company", "01", "--ie", "100"}).Out), (TRows{header, ana}));
    EXPECT_EQ(Ok({"conclusions", "--from", "2026-03-01"}).Out, "nenhuma conclusão no período\n");
    // The options take year-month-day only, though the CSV export writes dates day first.
    EXPECT_NE(Refused({"conclusions", "--to", "10/02/2026"}).find("--to '10/02/2026' não é uma data"),
              std::string::npos);
}

TEST_F(ConclusionCommandsTest, CsvIsForABrazilianSpreadsheet) {
    // The whole file is compared byte for byte: a UTF-8 byte order mark, semicolons, CRLF line
    // ends, and a decimal comma without a thousands separator. Texts are quoted, with inner quotes
    // doubled, while dates and numbers stand bare.
    EXPECT_EQ(Ok({"conclusions", "--csv"}).Out,
              "\xEF\xBB\xBF"
              "\"Concluída em\";\"Operador\";\"Empresa\";\"Nome da empresa\";\"IE\";\"Fechamento\";\"Notas\";"
              "\"Valor das notas\"\r\n"
              "10/01/2026 09:05:30;\"ana\";\"01\";\"Atacado; \"\"Sul\"\"\";\"100\";10/01/2026;3;1236,00\r\n"
              "11/02/2026 17:00:00;\"bia\";\"02\";\"Empresa Dois\";\"200\";10/02/2026;1;10,00\r\n");
}

TEST_F(ConclusionCommandsTest, XlsxWritesANewWorkbookWithTypedCells) {
    const std::string path = (dir.Path() / "conclusoes.xlsx").string();
    const TCommandResult written = Ok({"conclusions", "--company", "01", "--xlsx", path});
    // The count leaves out the header row.
    EXPECT_EQ(written.Out, "Planilha gravada em " + path + " (1 linha)\n");
    EXPECT_NE(written.Err.find("planilha \"Conclusões\" exportada para \"" + path + "\""), std::string::npos)
        << written.Err;
    // A workbook is a zip archive, so it is read in binary mode, without any translation of line
    // ends.
    std::ifstream in(path, std::ios::binary);
    const auto cells = XlsxCells(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    EXPECT_EQ(cells.at("C1").Text, "Empresa");
    // The company code must be a text cell, or 01 would turn into the number 1.
    EXPECT_TRUE(cells.at("C2").IsText);
    EXPECT_EQ(cells.at("C2").Text, "01");
    EXPECT_EQ(cells.at("D2").Text, "Atacado; \"Sul\"");
    EXPECT_EQ(cells.at("E2").Text, "100");
    // Dates and values are checked by their format as well, since the cell holds a plain number
    // and the format decides how it is shown.
    EXPECT_EQ(cells.at("F2").Format, "dd/mm/yyyy");
    EXPECT_EQ(cells.at("G2").Number, 3);
    EXPECT_EQ(cells.at("H2").Number, 1236);
    EXPECT_EQ(cells.at("H2").Format, "#,##0.00");
    // Relies on the file written above: the export does not overwrite an existing one.
    EXPECT_NE(Refused({"conclusions", "--xlsx", path}).find("O arquivo " + path + " já existe"), std::string::npos);
    EXPECT_NE(Refused({"conclusions", "--csv", "--xlsx", path}).find("--xlsx"), std::string::npos);
}
