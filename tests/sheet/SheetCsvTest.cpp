// The typed table as CSV: texts quoted, numbers and dates bare, the formula
// guard only where a formula could start.
#include "sheet/SheetCsv.h"

#include <gtest/gtest.h>

#include <sstream>

#include "AwkwardTable.h"

namespace {

TEST(SheetCsvTest, TextsAreQuotedAndNumbersAndDatesAreNot) {
    std::ostringstream out;
    WriteSheetCsv(AwkwardTable(), out);
    EXPECT_EQ(out.str(),
              "\xEF\xBB\xBF"
              "\"Empresa\";\"IE\";\"Chave de acesso\";\"Emitente\";\"Notas\";\"Valor\";\"Emissão\";\"Concluída em\"\r\n"
              "\"01\";\"0012345678\";\"35261212345678000190550010000001231000001234\";\"'=1+2\";3;1234,50;"
              "11/12/2026;11/12/2026 08:05:00\r\n"
              "\"002\";\"110.042.490.114\";\"35261212345678000190550010000001231000001234\";"
              "\"Indústria São João Ltda\";0;-7600,50;01/01/2000;04/01/2027 23:59:00\r\n"
              "\"\";\"\";\"'-\";\"'@soma\";;0,00;;\r\n");
}

}  // namespace
