#pragma once
// The office suite's spreadsheet, run headless to open a file the way a user
// opens it and save it again as .xlsx, so a test can read what it understood
// (XlsxCells.h). It runs with a fresh profile of its own in a temporary
// folder, so no settings installed on the machine change what it reads.
#include <optional>
#include <string>

// The soffice program on PATH; nullopt when the suite is not installed.
std::optional<std::string> SpreadsheetProgram();

// file (an .xlsx or a .csv) opened by program and saved as .xlsx; its bytes.
// inFilter is the import filter and its options ("CSV:59,34,76,1,...") or
// empty for the suite's own choice. Throws std::runtime_error with the
// program's output when it fails or takes longer than two minutes.
std::string OpenedAndSavedAsXlsx(const std::string& program, const std::string& file, const std::string& inFilter);
