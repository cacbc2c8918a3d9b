/*
 * Checks how text, numbers and dates are written for a spreadsheet set to Brazilian formats, and
 * that text which would start a formula gets an apostrophe in front.
 */
#include "format/BrazilianCsv.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(BrazilianCsv, AFieldThatWouldRunAsAFormulaIsWrittenAsText) {
    struct TCase {
        const char* Text;
        const char* Written;
    };
    // A leading minus is kept bare only before a complete number with comma decimals and dots
    // between thousands: "-1.234,50" passes, while "-1." and "-5," are prefixed.
    for (const TCase& c :
         {TCase{"=HYPERLINK(\"x\")", "'=HYPERLINK(\"x\")"}, TCase{"+55 11 5555", "'+55 11 5555"},
          TCase{"@SUM(A1)", "'@SUM(A1)"}, TCase{"-1+2", "'-1+2"}, TCase{"\tx", "'\tx"}, TCase{"\rx", "'\rx"},
          TCase{"-", "'-"}, TCase{"-5,", "'-5,"}, TCase{"-,5", "'-,5"}, TCase{"-1.", "'-1."}, TCase{"-1..2", "'-1..2"},
          // negative numbers as the files and the screens write them
          TCase{"-2,25", "-2,25"}, TCase{"-1.234,50", "-1.234,50"}, TCase{"-7", "-7"},
          // anything else as it is
          TCase{"", ""}, TCase{"Empresa = Um", "Empresa = Um"}, TCase{"1+1", "1+1"}})
        EXPECT_EQ(SpreadsheetSafe(c.Text), c.Written) << c.Text;
}

TEST(BrazilianCsv, RowsAreForABrazilianSpreadsheet) {
    std::ostringstream out;
    {
        TBrazilianCsvWriter csv(out);
        csv.Row({"Nome", "Valor", "Quando"});
        csv.Row({"Beta; \"Filial\"", TBrazilianCsvWriter::Number(-1234.5),
                 TBrazilianCsvWriter::Moment(TDateTime::Encode({2024, 5, 1, 10, 30, 0, 0}))});
        csv.Row({"=1+1\r\n", TBrazilianCsvWriter::Decimal(0.1),
                 TBrazilianCsvWriter::Date(TDateTime::EncodeDate(2024, 6, 3))});
    }
    // The apostrophe goes inside the quotes that the line break calls for. Number writes -1234,5
    // as short as it is, while Decimal fills two places, 0,10.
    EXPECT_EQ(out.str(),
              "\xEF\xBB\xBF"
              "Nome;Valor;Quando\r\n"
              "\"Beta; \"\"Filial\"\"\";-1234,5;01/05/2024 10:30:00\r\n"
              "\"'=1+1\r\n\";0,10;03/06/2024\r\n");
}

}  // namespace
