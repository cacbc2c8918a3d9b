/*
 * Translates between the grid's rows, counted from 0, and the dataset's record numbers, counted
 * from 1. Row functions go through OpenDataSet, so an inactive dataset looks the same as a missing
 * one.
 */
#include "GridData.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "data/TField.h"

namespace GridData {
namespace {

// The dataset behind source when it has rows to show, or nullptr.
TClientDataSet* OpenDataSet(TDataSource* source) {
    TClientDataSet* dataSet = source ? source->DataSet() : nullptr;
    return dataSet && dataSet->Active() ? dataSet : nullptr;
}

}  // namespace

int RowCount(TDataSource* source) {
    TClientDataSet* dataSet = OpenDataSet(source);
    return dataSet ? dataSet->RecordCount() : 0;
}

int CurrentRow(TDataSource* source) {
    TClientDataSet* dataSet = OpenDataSet(source);
    // RecNo 1 is row 0; -1 means that there is no current row.
    return dataSet ? dataSet->RecNo() - 1 : -1;
}

void MoveTo(TDataSource* source, int row) {
    // The inverse of CurrentRow: row 4 becomes RecNo 5. Without an active dataset the call does
    // nothing.
    if (TClientDataSet* dataSet = OpenDataSet(source)) dataSet->SetRecNo(row + 1);
}

TField* FindField(TDataSource* source, const std::string& fieldName) {
    // Does not ask for an active dataset, unlike the row functions, so fields can be looked up
    // while it is closed.
    TClientDataSet* dataSet = source ? source->DataSet() : nullptr;
    return dataSet ? dataSet->FindField(fieldName) : nullptr;
}

std::string DisplayLabel(TField& field) { return field.DisplayLabel(); }

int DisplayWidth(TField& field) { return field.DisplayWidth(); }

TAlignment Alignment(TField& field) {
    const TFieldKind kind = field.DataType();
    return kind == TFieldKind::Float || kind == TFieldKind::Integer ? taRightJustify : taLeftJustify;
}

std::string DisplayText(TField& field, int row) { return field.DisplayTextAt(row); }

}  // namespace GridData
