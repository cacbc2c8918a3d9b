#pragma once
// A typed table (SheetTable.h) as the bytes of an .xlsx workbook of one
// sheet, written with libxlsxwriter:
// - a bold title row, frozen, so it stays in sight while the rows scroll;
// - Text cells as text, whatever they hold ("01", "0012345678",
//   "110.042.490.114", 44 digits, "=1+2": a text cell never runs as a
//   formula, so no guard character is needed or shown);
// - Number cells as numbers in the format #,##0.00 and Integer cells in #,##0,
//   which a spreadsheet shows with the user's own separators (1.234,50 in
//   Brazil);
// - Date cells as dates in dd/mm/yyyy and DateTime cells in dd/mm/yyyy hh:mm,
//   real date cells that sort and sum;
// - each column as wide as its longest text as shown, counted in characters,
//   between a floor and a ceiling.
//
// The library writes through files only; the workbook is put together in a
// private file of the system's temporary folder (TMPDIR, else /tmp), read
// back and removed, and the caller saves the bytes where the user asked,
// whole (ui/SaveFileWhole.h, the server's WriteNewFile).
#include <string>

#include "SheetTable.h"

// sheetName names the sheet's tab (at most 31 characters; longer names are
// cut). Fails with Exception, in Portuguese, naming the temporary file and
// the reason, when the workbook cannot be put together (the temporary folder
// full or not writable).
std::string XlsxBytes(const TSheetTable& table, const std::string& sheetName);
