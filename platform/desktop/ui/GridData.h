#pragma once
// The grid's view of its dataset: the only code of the grid that reads the
// data classes. A missing data source, dataset or field reads as empty.
#include <string>

#include "TAlignment.h"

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

}  // namespace GridData
