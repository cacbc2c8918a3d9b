#pragma once
// The outputs a listing command offers beside its text table: --csv (a
// Brazilian spreadsheet's CSV on the standard output, sheet/SheetCsv.h) and
// --xlsx FILE (a new .xlsx workbook, sheet/XlsxWriter.h), from one typed
// table (sheet/SheetTable.h). A command adds the options with
// AddSheetOutputOptions and, once it has its rows, calls WriteSheetOutput;
// when that answers false, neither was asked and it prints its own table.
#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "sheet/SheetTable.h"
#include "store/TStore.h"

namespace server {

struct TSheetOutput {
    bool Csv = false;
    std::optional<std::string> Xlsx;
};

// --csv and --xlsx FILE, which exclude each other.
void AddSheetOutputOptions(CLI::App& command, TSheetOutput& output);

// table as output asks: the CSV on the standard output, or the workbook at
// the file (refused when the file exists, WriteNewFile.h), whose sheet is
// named sheetName; then an audit line (kept in store) and a line that says
// where it went. False, writing nothing, when output asks for neither.
bool WriteSheetOutput(TStore& store, const TSheetTable& table, const TSheetOutput& output,
                      const std::string& sheetName);

}  // namespace server
