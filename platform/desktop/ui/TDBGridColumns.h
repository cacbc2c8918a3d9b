#pragma once
// The explicit columns of a data grid, in display order. Layouts write them
// as a collection: Columns = < item FieldName = 'X' Width = 310 end ... >,
// with the item properties FieldName, Width, Title.Caption and Visible.
#include <memory>
#include <vector>

#include "TColumn.h"

class TDBGridColumns {
public:
    explicit TDBGridColumns(TDBGrid& grid) : grid_(grid) {}

    int Count() const { return static_cast<int>(items_.size()); }
    TColumn& Items(int index) const { return *items_.at(index); }
    TColumn& operator[](int index) const { return Items(index); }
    TColumn& Add();
    void Clear();

private:
    TDBGrid& grid_;
    std::vector<std::unique_ptr<TColumn>> items_;
};
