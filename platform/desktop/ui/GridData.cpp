/*
 * Translates between a grid, which counts rows from 0, and the dataset behind its data source,
 * which counts records from 1. Counting rows, reading the current one and moving to another need
 * an open dataset, and otherwise give 0, -1 or nothing. Finding a field and sorting need just a
 * dataset, open or not. The remaining functions take a field by reference, so the caller must have
 * found one first, and they turn its type and values into alignment, text or typed cells.
 */
#include "GridData.h"

#include "dataset/TClientDataSet.h"
#include "dataset/TDataSource.h"
#include "dataset/TField.h"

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
    // Record 1 is row 0, so RecNo 3 gives row 2; MoveTo adds the 1 back. The -1 for no open
    // dataset matches no row.
    return dataSet ? dataSet->RecNo() - 1 : -1;
}

void MoveTo(TDataSource* source, int row) {
    if (TClientDataSet* dataSet = OpenDataSet(source)) dataSet->SetRecNo(row + 1);
}

TField* FindField(TDataSource* source, const std::string& fieldName) {
    // Goes round OpenDataSet on purpose of the lookup: a closed dataset is asked for its field as
    // well.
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

// Must agree with SheetCell below, which chooses the type of each value by the same field kinds. A
// kind added here needs its branch there.
TSheetKind SheetKind(TField& field) {
    switch (field.DataType()) {
        case TFieldKind::Float: return TSheetKind::Number;
        case TFieldKind::Integer: return TSheetKind::Integer;
        case TFieldKind::DateTime: return TSheetKind::DateTime;
        default: return TSheetKind::Text;
    }
}

TSheetCell SheetCell(TField& field, int row) {
    TSheetCell cell;
    // The values are read inside the callback, where the field stands for the given row; the
    // result leaves through the captured cell.
    field.WithRow(row, [&] {
        const TFieldKind kind = field.DataType();
        // Texts and booleans are taken before the test for null, so a null one gives its display
        // text, while a null number or date-time gives an empty cell.
        if (kind == TFieldKind::String || kind == TFieldKind::Boolean)
            cell = field.DisplayText();
        else if (field.IsNull())
            cell = std::monostate{};
        else if (kind == TFieldKind::Float)
            cell = field.AsFloat();
        else if (kind == TFieldKind::Integer)
            cell = static_cast<double>(field.AsInteger());
        else
            cell = field.AsDateTime();
    });
    return cell;
}

void SortBy(TDataSource* source, TField* field, bool descending) {
    if (TClientDataSet* dataSet = source ? source->DataSet() : nullptr) dataSet->SortBy(field, descending);
}

TField* SortField(TDataSource* source) {
    TClientDataSet* dataSet = source ? source->DataSet() : nullptr;
    return dataSet ? dataSet->SortField() : nullptr;
}

bool SortDescending(TDataSource* source) {
    TClientDataSet* dataSet = source ? source->DataSet() : nullptr;
    return dataSet && dataSet->SortDescending();
}

}  // namespace GridData
