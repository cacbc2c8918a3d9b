/*
 * Reads one column of a dataset's table as typed values or text, and holds the column's display
 * settings. Each read passes through ReadRow, which checks the dataset and picks the table row.
 * The At methods go through WithRow, which redirects ReadRow to another row for the length of one
 * call. Setters of display settings tell the dataset, while a change of name or dataset is refused
 * as long as rows are loaded.
 */
#include "dataset/TField.h"

#include "component/TClassInfoBuilder.h"
#include "data/EDatabaseError.h"
#include "dataset/DataSetMessages.h"
#include "dataset/TClientDataSet.h"
#include "dataset/TReadRowScope.h"
#include "format/FormatDateTime.h"
#include "format/FormatFloat.h"

TField::TField(TComponent* owner) : TComponent(owner) {}

TField::~TField() {
    if (dataSet_) dataSet_->RemoveField(this);
}

std::string TField::Describe() const {
    // The component's own name stands in while no field name is set, so an error can still point
    // at the field.
    const std::string& name = fieldName_.empty() ? Name() : fieldName_;
    return dataSet_ ? Message<TDataSetText::FieldOfDataSet>(name, dataSet_->DisplayName())
                    : Message<TDataSetText::FieldAlone>(name);
}

void TField::SetFieldName(std::string name) {
    // The rows of an active dataset were matched against its fields, so the name has to stay as it
    // was until the dataset is closed.
    if (dataSet_ && dataSet_->Active())
        throw EDatabaseError(Message<TDataSetText::FieldRenamedWhileActive>(Describe(), name));
    fieldName_ = std::move(name);
}

void TField::SetDisplayLabel(std::string label) {
    displayLabel_ = std::move(label);
    if (dataSet_) dataSet_->Notify(TDataChange::Fields);
}

void TField::SetVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    if (dataSet_) dataSet_->Notify(TDataChange::Fields);
}

void TField::SetDisplayWidth(int width) {
    if (width < 0) throw EDatabaseError(Message<TDataSetText::FieldNegativeWidth>(Describe(), std::to_string(width)));
    displayWidth_ = width;
    if (dataSet_) dataSet_->Notify(TDataChange::Fields);
}

void TField::SetDataSet(TClientDataSet* dataSet) {
    if (dataSet == dataSet_) return;
    // Both the old and the new dataset are checked before either is touched, so a refusal leaves
    // the field where it was. A null on either side is skipped.
    for (TClientDataSet* affected : {dataSet_, dataSet})
        if (affected && affected->Active())
            throw EDatabaseError(Message<TDataSetText::FieldsChangeWhileActive>(Describe(), affected->DisplayName()));
    if (dataSet_) dataSet_->RemoveField(this);
    if (dataSet) dataSet->AddField(this);
}

void TField::SetParentComponent(TComponent* parent) {
    // The cast gives nullptr for a null parent as well as for one of another class, so the message
    // below has to tell the two apart.
    auto* dataSet = dynamic_cast<TClientDataSet*>(parent);
    if (!dataSet)
        throw EDatabaseError(Message<TDataSetText::FieldOutsideDataSet>(
            Describe(), parent ? parent->ClassInfo().Name : std::string(TextOf(TDataSetText::NoComponent))));
    SetDataSet(dataSet);
}

std::optional<std::size_t> TField::ReadRow() const {
    if (!dataSet_) throw EDatabaseError(Message<TDataSetText::FieldWithoutDataSet>(Describe()));
    if (!dataSet_->Active())
        throw EDatabaseError(Message<TDataSetText::DataSetClosed>(Describe(), TextOf(TDataSetText::VerbRead)));
    // readRow_ already holds a row of the table, so it is returned as it is, while row_ is a
    // position in the dataset's order and must go through TableRow. With order_ {2, 0, 1} and row_
    // 0, the value comes from table row 2.
    if (dataSet_->readRow_) return dataSet_->readRow_;
    if (dataSet_->IsEmpty()) return std::nullopt;
    return dataSet_->TableRow(dataSet_->row_);
}

bool TField::IsNull() const {
    const auto row = ReadRow();
    // Having no row counts as null. The As methods rely on this: once IsNull has returned false,
    // ReadRow holds a row and can be dereferenced.
    return !row || dataSet_->table_.IsNull(column_, *row);
}

void TField::FailConversion(TFieldKind wanted) const {
    throw EConvertError(Message<TDataSetText::FieldReadAs>(Describe(), FieldKindText(DataType()),
                                                           FieldKindText(wanted)));
}

std::string TField::AsString() const {
    if (IsNull()) return {};
    const TPacketTable& table = dataSet_->table_;
    const std::size_t row = *ReadRow();
    switch (DataType()) {
        case TFieldKind::String: return std::string(table.String(column_, row));
        case TFieldKind::Float: return FloatToStr(table.Float(column_, row));
        case TFieldKind::DateTime: return DateTimeToStr(table.DateTime(column_, row));
        case TFieldKind::Integer: return std::to_string(table.Integer(column_, row));
        case TFieldKind::Boolean: return table.Boolean(column_, row) ? "True" : "False";
    }
    return {};
}

double TField::AsFloat() const {
    // The kind is checked before the null, so a read as the wrong kind fails even on a null value
    // or an empty dataset. Integers beyond 2^53 may be rounded on their way to double.
    if (DataType() != TFieldKind::Float && DataType() != TFieldKind::Integer) FailConversion(TFieldKind::Float);
    if (IsNull()) return 0;
    const std::size_t row = *ReadRow();
    if (DataType() == TFieldKind::Integer) return static_cast<double>(dataSet_->table_.Integer(column_, row));
    return dataSet_->table_.Float(column_, row);
}

TDateTime TField::AsDateTime() const {
    if (DataType() != TFieldKind::DateTime) FailConversion(TFieldKind::DateTime);
    if (IsNull()) return TDateTime();
    return dataSet_->table_.DateTime(column_, *ReadRow());
}

std::int64_t TField::AsInteger() const {
    if (DataType() != TFieldKind::Integer) FailConversion(TFieldKind::Integer);
    if (IsNull()) return 0;
    return dataSet_->table_.Integer(column_, *ReadRow());
}

std::string TField::GetText(bool displayText) const {
    // With a handler set, its text is final: if it leaves text untouched the result is empty, not
    // AsString. A handler should read the value through AsString or its like, since DisplayText
    // and Text would call it again.
    if (!OnGetText) return AsString();
    std::string text;
    OnGetText(const_cast<TField*>(this), text, displayText);
    return text;
}

std::string TField::DisplayText() const { return GetText(true); }

std::string TField::Text() const { return GetText(false); }

void TField::WithRow(int row, const std::function<void()>& read) const {
    ReadRow();  // fails for a missing or closed dataset
    // The range is checked here because TableRow indexes order_ unchecked. With 3 rows, 0 to 2
    // pass and 3 is refused.
    if (row < 0 || row >= dataSet_->RecordCount())
        throw EDatabaseError(Message<TDataSetText::FieldNoRow>(Describe(), std::to_string(row),
                                                               std::to_string(dataSet_->RecordCount())));
    // The scope lasts until read returns or throws. It restores the previous readRow_ rather than
    // clearing it, so a handler may itself read another row and then go on with its own.
    TClientDataSet::TReadRowScope scope(*dataSet_, dataSet_->TableRow(static_cast<std::size_t>(row)));
    read();
}

template <class T>
T TField::ReadAt(int row, T (TField::*read)() const) const {
    // WithRow's callback returns nothing, so the getter's result is carried out through value; T
    // must therefore be default constructible.
    T value{};
    WithRow(row, [&] { value = (this->*read)(); });
    return value;
}

std::string TField::DisplayTextAt(int row) const { return ReadAt(row, &TField::DisplayText); }

std::string TField::AsStringAt(int row) const { return ReadAt(row, &TField::AsString); }

double TField::AsFloatAt(int row) const { return ReadAt(row, &TField::AsFloat); }

TDateTime TField::AsDateTimeAt(int row) const { return ReadAt(row, &TField::AsDateTime); }

bool TField::IsNullAt(int row) const { return ReadAt(row, &TField::IsNull); }

const TClassInfo& TField::StaticClassInfo() {
    // Not marked Creatable, unlike the concrete kinds, because TField has pure virtual methods.
    // Their class infos name this one as parent.
    static const TClassInfo info = TClassInfoBuilder<TField>("TField", &TComponent::StaticClassInfo())
                                       .Property("FieldName", &TField::SetFieldName)
                                       .Property("DisplayLabel", &TField::SetDisplayLabel)
                                       .Property("Visible", &TField::SetVisible)
                                       .Property("DisplayWidth", &TField::SetDisplayWidth)
                                       .Event("OnGetText", &TField::OnGetText)
                                       .Build();
    return info;
}
