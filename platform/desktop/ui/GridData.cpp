#include "GridData.h"

#include "dataset/TClientDataSet.h"
#include "dataset/TDataSource.h"
#include "dataset/TField.h"
#include "format/BrazilianCsv.h"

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
    return dataSet ? dataSet->RecNo() - 1 : -1;
}

void MoveTo(TDataSource* source, int row) {
    if (TClientDataSet* dataSet = OpenDataSet(source)) dataSet->SetRecNo(row + 1);
}

TField* FindField(TDataSource* source, const std::string& fieldName) {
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

std::string SpreadsheetText(TField& field, int row) {
    std::string text;
    field.WithRow(row, [&] {
        const TFieldKind kind = field.DataType();
        if (kind == TFieldKind::String || kind == TFieldKind::Boolean)
            text = field.DisplayText();
        else if (field.IsNull())
            text.clear();
        else if (kind == TFieldKind::Float)
            text = TBrazilianCsvWriter::Number(field.AsFloat());
        else if (kind == TFieldKind::Integer)
            text = std::to_string(field.AsInteger());
        else if (field.AsDateTime().IsMidnight())
            text = TBrazilianCsvWriter::Date(field.AsDateTime());
        else
            text = TBrazilianCsvWriter::Moment(field.AsDateTime());
    });
    return text;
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
