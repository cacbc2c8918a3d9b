#include "dataset/TClientDataSet.h"

#include <algorithm>
#include <limits>
#include <set>

#include "component/TClassInfoBuilder.h"
#include "data/EDatabaseError.h"
#include "data/TDataPacketReader.h"
#include "dataset/DataSetMessages.h"
#include "dataset/TDataSource.h"
#include "dataset/TField.h"
#include "dataset/TReadRowScope.h"
#include "dataset/TSortKey.h"
#include "dataset/TStringField.h"

TClientDataSet::TClientDataSet(TComponent* owner) : TComponent(owner) {}

TClientDataSet::~TClientDataSet() {
    for (TField* field : fields_) field->dataSet_ = nullptr;
    for (TDataSource* source : std::vector<TDataSource*>(sources_)) source->SetDataSet(nullptr);
}

const std::string& TClientDataSet::DisplayName() const { return Name().empty() ? ClassInfo().Name : Name(); }

void TClientDataSet::CheckActive(std::string_view operation) const {
    if (!active_) throw EDatabaseError(Message<TDataSetText::DataSetClosed>(DisplayName(), operation));
}

void TClientDataSet::Close() {
    if (!active_) return;
    active_ = false;
    table_ = TPacketTable();
    order_.clear();
    MoveTo(0, true, true);
    Notify(TDataChange::Contents);
}

std::vector<std::size_t> TClientDataSet::MatchFields(const TPacketTable& table) const {
    std::vector<std::size_t> columns;
    std::set<std::string_view> names;
    for (const TField* field : fields_) {
        const std::string& name = field->FieldName();
        if (name.empty())
            throw EDatabaseError(Message<TDataSetText::DataSetFieldWithoutName>(DisplayName(), field->Name()));
        if (!names.insert(name).second)
            throw EDatabaseError(Message<TDataSetText::DataSetFieldTwice>(DisplayName(), name));
        const auto column = table.FindColumn(name);
        if (!column) throw EDatabaseError(Message<TDataSetText::DataSetPacketLacksField>(DisplayName(), name));
        const TFieldKind kind = table.Column(*column).Kind;
        if (kind != field->DataType())
            throw EDatabaseError(Message<TDataSetText::DataSetFieldKind>(
                DisplayName(), name, FieldKindText(field->DataType()), FieldKindText(kind)));
        if (const auto* text = dynamic_cast<const TStringField*>(field)) {
            const int declared = table.Column(*column).Size;
            const bool fits = declared != 0 && declared <= text->Size();
            if (!fits)
                if (const auto row = table.FirstTextLongerThan(*column, static_cast<std::size_t>(text->Size())))
                    throw EDatabaseError(Message<TDataSetText::DataSetTextTooLong>(
                        DisplayName(), name, std::to_string(text->Size()), std::to_string(*row)));
        }
        columns.push_back(*column);
    }
    return columns;
}

void TClientDataSet::SetData(const TDataPacket& packet) {
    TPacketTable table = [&] {
        try {
            return TDataPacketReader::Read(packet);
        } catch (const EDatabaseError& e) {
            throw EDatabaseError(Message<TDataSetText::DataSetPacketUnreadable>(DisplayName(), e.Message()));
        }
    }();
    if (table.RowCount() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw EDatabaseError(Message<TDataSetText::DataSetTooManyRows>(DisplayName(),
                                                                       std::to_string(table.RowCount())));
    const std::vector<std::size_t> columns = MatchFields(table);
    // Nothing below fails: the dataset changes all at once.
    table_ = std::move(table);
    order_.clear();
    for (std::size_t i = 0; i < fields_.size(); ++i) fields_[i]->column_ = columns[i];
    active_ = true;
    MoveTo(0, true, table_.RowCount() == 0);
    // A display text handler that fails leaves the rows in the packet's order.
    if (sortField_) {
        try {
            order_ = SortedRows(*sortField_, sortDescending_);
        } catch (...) {
            sortField_ = nullptr;
            Notify(TDataChange::Contents);
            throw;
        }
    }
    Notify(TDataChange::Contents);
}

void TClientDataSet::EmptyDataSet() {
    CheckActive(TextOf(TDataSetText::VerbEmpty));
    table_ = table_.Emptied();
    order_.clear();
    MoveTo(0, true, true);
    Notify(TDataChange::Contents);
}

void TClientDataSet::SortBy(TField* field, bool descending) {
    if (field && field->DataSet() != this)
        throw EDatabaseError(Message<TDataSetText::DataSetNoField>(DisplayName(), field->FieldName()));
    std::vector<std::size_t> order = active_ && field ? SortedRows(*field, descending) : std::vector<std::size_t>();
    sortField_ = field;
    sortDescending_ = descending;
    if (active_) Reorder(std::move(order));
}

std::vector<std::size_t> TClientDataSet::SortedRows(const TField& field, bool descending) {
    std::vector<TSortKey> keys;
    keys.reserve(table_.RowCount());
    for (std::size_t row = 0; row < table_.RowCount(); ++row) {
        TReadRowScope scope(*this, row);
        keys.push_back(TSortKey::Of(field));
    }
    std::vector<std::size_t> rows(keys.size());
    for (std::size_t row = 0; row < rows.size(); ++row) rows[row] = row;
    std::stable_sort(rows.begin(), rows.end(),
                     [&](std::size_t a, std::size_t b) { return descending ? keys[b] < keys[a] : keys[a] < keys[b]; });
    return rows;
}

void TClientDataSet::Reorder(std::vector<std::size_t> order) {
    const std::size_t record = TableRow(row_);
    order_ = std::move(order);
    if (!IsEmpty()) {
        std::size_t position = record;
        for (std::size_t i = 0; i < order_.size(); ++i)
            if (order_[i] == record) position = i;
        row_ = position;
    }
    Notify(TDataChange::Contents);
}

void TClientDataSet::MoveTo(std::size_t row, bool bof, bool eof) {
    const bool moved = row != row_;
    row_ = row;
    bof_ = bof;
    eof_ = eof;
    if (moved) Notify(TDataChange::Row);
}

void TClientDataSet::First() {
    CheckActive(TextOf(TDataSetText::VerbMoveIn));
    MoveTo(0, true, IsEmpty());
}

void TClientDataSet::Last() {
    CheckActive(TextOf(TDataSetText::VerbMoveIn));
    MoveTo(IsEmpty() ? 0 : table_.RowCount() - 1, IsEmpty(), true);
}

void TClientDataSet::Next() {
    CheckActive(TextOf(TDataSetText::VerbMoveIn));
    if (row_ + 1 < table_.RowCount())
        MoveTo(row_ + 1, false, false);
    else
        MoveTo(row_, IsEmpty(), true);
}

void TClientDataSet::Prior() {
    CheckActive(TextOf(TDataSetText::VerbMoveIn));
    if (row_ > 0)
        MoveTo(row_ - 1, false, false);
    else
        MoveTo(row_, true, IsEmpty());
}

void TClientDataSet::SetRecNo(int recNo) {
    CheckActive(TextOf(TDataSetText::VerbMoveIn));
    if (recNo < 1 || recNo > RecordCount())
        throw EDatabaseError(Message<TDataSetText::DataSetNoRecord>(DisplayName(), std::to_string(recNo),
                                                                    std::to_string(RecordCount())));
    MoveTo(static_cast<std::size_t>(recNo - 1), false, false);
}

TField* TClientDataSet::FindField(std::string_view fieldName) const {
    for (TField* field : fields_)
        if (field->FieldName() == fieldName) return field;
    return nullptr;
}

TField* TClientDataSet::FieldByName(std::string_view fieldName) const {
    if (TField* field = FindField(fieldName)) return field;
    throw EDatabaseError(Message<TDataSetText::DataSetNoField>(DisplayName(), fieldName));
}

void TClientDataSet::AddField(TField* field) {
    fields_.push_back(field);
    field->dataSet_ = this;
    Notify(TDataChange::Fields);
}

void TClientDataSet::RemoveField(TField* field) {
    std::erase(fields_, field);
    field->dataSet_ = nullptr;
    if (field == sortField_) {
        sortField_ = nullptr;
        if (active_) Reorder({});
    }
    Notify(TDataChange::Fields);
}

void TClientDataSet::AddDataSource(TDataSource* source) { sources_.push_back(source); }

void TClientDataSet::RemoveDataSource(TDataSource* source) { std::erase(sources_, source); }

void TClientDataSet::Notify(TDataChange change) {
    for (TDataSource* source : std::vector<TDataSource*>(sources_))
        if (std::find(sources_.begin(), sources_.end(), source) != sources_.end()) source->Notify(change);
}

const TClassInfo& TClientDataSet::StaticClassInfo() {
    static const TClassInfo info =
        TClassInfoBuilder<TClientDataSet>("TClientDataSet", &TComponent::StaticClassInfo()).Creatable().Build();
    return info;
}

static TClassRegistration registration(TClientDataSet::StaticClassInfo());
