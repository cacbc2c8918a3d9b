#pragma once
// The grid's view of its dataset: the only code of the grid that reads the
// data classes. A missing data source, dataset or field reads as empty.
#include <string>

#include "TAlignment.h"
#include "sheet/SheetTable.h"

class TDataSource;
class TField;

namespace GridData {

int RowCount(TDataSource* source);
int CurrentRow(TDataSource* source);
void MoveTo(TDataSource* source, int row);
TField* FindField(TDataSource* source, const std::string& fieldName);
std::string DisplayLabel(TField& field);
int DisplayWidth(TField& field);
// Numbers lie on the right, where their digits line up; other texts on the left.
TAlignment Alignment(TField& field);
std::string DisplayText(TField& field, int row);
// The kind of a spreadsheet's column for field (sheet/SheetTable.h): texts
// (digit codes, IEs and keys included) and booleans Text, floats Number,
// integers Integer, date-times DateTime.
TSheetKind SheetKind(TField& field);
// The value of field at row as a typed cell: numbers and date-times by their
// value, not as the screen shows them, so a currency sign or thousands points
// never turn a number into text; texts and booleans by their display text; a
// null value empty.
TSheetCell SheetCell(TField& field, int row);

// The dataset's order (TClientDataSet::SortBy); nothing without a dataset.
void SortBy(TDataSource* source, TField* field, bool descending);
TField* SortField(TDataSource* source);
bool SortDescending(TDataSource* source);

}  // namespace GridData
