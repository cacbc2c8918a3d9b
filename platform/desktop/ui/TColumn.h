#pragma once
// One column of a data grid: the field it shows, its width and title.
#include <optional>
#include <string>

#include "TAlignment.h"

class TDBGrid;
class TField;

class TColumn {
public:
    explicit TColumn(TDBGrid& grid) : grid_(grid) {}

    const std::string& FieldName() const { return fieldName_; }
    void SetFieldName(std::string fieldName);
    // The field of that name in the grid's dataset, or nullptr (no data
    // source, no dataset, or no such field).
    TField* Field() const;

    // The explicit width, or the default for its field: room for the
    // field's widest display text, its display width in digits (the widest
    // characters of numbers and dates) in the grid's font, or with dgTitles
    // for the title in the title font when wider, plus the cell's margins
    // and line (TDBGrid::CellTextRoom); 64 pixels when the column has no
    // field.
    int Width() const;
    void SetWidth(int width);
    bool HasExplicitWidth() const { return width_.has_value(); }

    // The title set for the column, or else the field's display label, or
    // else the field name.
    std::string Title() const;
    void SetTitle(std::string title);

    // Where the cells' texts lie: as their field's kind wants (numbers on
    // the right), on the left for a column without a field.
    TAlignment Alignment() const;

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

private:
    void Changed();

    TDBGrid& grid_;
    std::string fieldName_;
    std::optional<int> width_;
    std::optional<std::string> title_;
    bool visible_ = true;
};
