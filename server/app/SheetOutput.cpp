/*
 * Offers a listing's rows as CSV or as a workbook: parsing fills the caller's TSheetOutput, and
 * the command later hands it back with its table, where false means nothing was written.
 */
#include "SheetOutput.h"

#include <iostream>

#include "CommandAudit.h"
#include "WriteNewFile.h"
#include "log/Escaped.h"
#include "sheet/SheetCsv.h"
#include "sheet/XlsxWriter.h"

namespace server {

// CLI11 keeps references to output's fields and fills them at parsing, so output must outlive this
// call.
void AddSheetOutputOptions(CLI::App& command, TSheetOutput& output) {
    CLI::Option* csv = command.add_flag(
        "--csv", output.Csv,
        "escreve CSV para planilha brasileira (';', vírgula decimal, UTF-8 com BOM, textos entre aspas) na saída "
        "padrão");
    CLI::Option* xlsx = command.add_option(
        "--xlsx", output.Xlsx,
        "grava uma planilha .xlsx neste arquivo novo (códigos, IEs e chaves como texto, valores como números, "
        "datas como datas)");
    xlsx->type_name("ARQUIVO");
    csv->excludes(xlsx);
}

bool WriteSheetOutput(TStore& store, const TSheetTable& table, const TSheetOutput& output,
                      const std::string& sheetName) {
    if (output.Csv) {
        WriteSheetCsv(table, std::cout);
        std::cout.flush();
        return true;
    }
    if (!output.Xlsx) return false;
    // The file comes first: if writing it throws, no audit line tells of an export.
    WriteNewFile(*output.Xlsx, XlsxBytes(table, sheetName));
    AuditCommand(store, "planilha " + Escaped(sheetName) + " exportada para " + Escaped(*output.Xlsx));
    std::cout << "Planilha gravada em " << *output.Xlsx << " (" << table.Rows.size()
              << (table.Rows.size() == 1 ? " linha)" : " linhas)") << std::endl;
    return true;
}

}  // namespace server
