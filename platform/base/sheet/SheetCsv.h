#pragma once
// A typed table (SheetTable.h) as a Brazilian spreadsheet's CSV file
// (format/BrazilianCsv.h), for scripts and for spreadsheets alike: Text
// cells always between quotes, numbers with a decimal comma and dates
// dd/mm/yyyy [hh:mm:ss] without them, the titles quoted.
//
// Opened with the import settings that docs/server.md names ("Formatar campos
// entre aspas como texto" and "Detectar números especiais" in LibreOffice,
// the Text type for the quoted columns in Excel's import), codes, IEs and keys
// stay as they are, amounts are numbers and dates are dates. A script's CSV
// reader takes the quotes away. A text that would start a formula keeps the
// guard apostrophe (SpreadsheetSafe): a spreadsheet opening the file by a
// double click takes no settings, and the text must not run there.
#include <ostream>

#include "SheetTable.h"

void WriteSheetCsv(const TSheetTable& table, std::ostream& out);
