#pragma once
// An in-memory table: its persistent fields come from the layout, its rows
// from a data packet taken whole. The rows stay in the packet's bytes, read
// in place, so any (row, field) is reached in constant time. Rows are
// counted, moved through and read in the dataset's order: the packet's, or
// one field's (SortBy).
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "component/TComponent.h"
#include "core/TDataPacket.h"
#include "data/TPacketTable.h"
#include "dataset/TDataChange.h"

class TDataSource;
class TField;

class TClientDataSet : public TComponent {
    PM_DECLARE_CLASSINFO
public:
    explicit TClientDataSet(TComponent* owner);
    ~TClientDataSet() override;

    // False until the first packet arrives, and again after Close.
    bool Active() const { return active_; }
    void Close();

    // Takes the packet as the whole contents and moves to its first row.
    // All or nothing: a malformed packet, or one that lacks a declared
    // field, carries it with another kind or with a text longer than the
    // field's Size, is refused with EDatabaseError naming the field or the
    // byte, and the dataset keeps its contents, state and current row.
    // Columns that no field declares are carried but neither shown nor read.
    void SetData(const TDataPacket& packet);
    // Removes every row; the dataset stays active.
    void EmptyDataSet();

    bool IsEmpty() const { return RecordCount() == 0; }
    int RecordCount() const { return static_cast<int>(table_.RowCount()); }

    // Navigation fails with EDatabaseError on a closed dataset. Next on the
    // last row and Prior on the first stay there and set Eof or Bof.
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    // The current row counted from 1; 0 when there is none.
    int RecNo() const { return IsEmpty() ? 0 : static_cast<int>(row_) + 1; }
    void SetRecNo(int recNo);

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TField* Fields(int index) const { return fields_.at(static_cast<std::size_t>(index)); }
    // Names compare exactly. FindField gives nullptr, FieldByName fails.
    TField* FindField(std::string_view fieldName) const;
    TField* FieldByName(std::string_view fieldName) const;

    // Puts the rows in the order of field's values, or of the packet
    // (nullptr). Numbers and date-times sort by value, texts and booleans by
    // their display text, case and accents aside (TSortKey.h); equal values
    // keep the packet's order, descending too. The current row stays on its
    // record. The order holds for every packet taken until it is changed, or
    // its field leaves the dataset; when a display text handler fails while
    // a packet is sorted, the packet is taken in its own order, the order is
    // dropped and the error goes on. A field of another dataset is refused
    // with EDatabaseError, and a handler's error leaves the order as it was.
    void SortBy(TField* field, bool descending = false);
    TField* SortField() const { return sortField_; }
    bool SortDescending() const { return sortDescending_; }

    // Memory the contents keep alive, in bytes.
    std::size_t HeldBytes() const { return table_.HeldBytes(); }

private:
    friend class TField;
    friend class TDataSource;
    class TReadRowScope;

    void AddField(TField* field);
    void RemoveField(TField* field);
    void AddDataSource(TDataSource* source);
    void RemoveDataSource(TDataSource* source);
    void Notify(TDataChange change);

    void CheckActive(std::string_view operation) const;
    // The table's row at a position of the dataset's order.
    std::size_t TableRow(std::size_t position) const { return order_.empty() ? position : order_[position]; }
    // The table's rows in the order of field's values.
    std::vector<std::size_t> SortedRows(const TField& field, bool descending);
    // Takes order, keeping the current row on its record.
    void Reorder(std::vector<std::size_t> order);
    void MoveTo(std::size_t row, bool bof, bool eof);
    std::vector<std::size_t> MatchFields(const TPacketTable& table) const;
    const std::string& DisplayName() const;

    bool active_ = false;
    TPacketTable table_;
    std::size_t row_ = 0;
    bool bof_ = true;
    bool eof_ = true;
    // Positions of the order to the table's rows; empty: the packet's order.
    std::vector<std::size_t> order_;
    TField* sortField_ = nullptr;
    bool sortDescending_ = false;
    // While a field's display text for another row is made: that row of the table.
    std::optional<std::size_t> readRow_;
    std::vector<TField*> fields_;
    std::vector<TDataSource*> sources_;
};
