/*
 * Works out a column's width, title and alignment from its field unless a width or title was set.
 * Nothing derived is stored, so each call follows the present dataset, fonts and options. Each
 * setter reports to the grid through Changed.
 */
#include "TColumn.h"

#include <algorithm>

#include "DisplayMetrics.h"
#include "GridData.h"
#include "TDBGrid.h"

void TColumn::SetFieldName(std::string fieldName) {
    fieldName_ = std::move(fieldName);
    Changed();
}

TField* TColumn::Field() const { return GridData::FindField(grid_.DataSource(), fieldName_); }

int TColumn::Width() const {
    if (width_) return *width_;
    TField* field = Field();
    if (!field) return 64;
    // A display width of 10 with digits 7 pixels wide needs 70; a title of 40 leaves that as the
    // maximum, and margins and line are added.
    const int data = TextWidth(grid_.Font(), std::string(GridData::DisplayWidth(*field), '0'));
    const int title = grid_.Options().Contains(dgTitles) ? TextWidth(grid_.TitleFont(), Title()) : 0;
    const int line = grid_.Options().Contains(dgColLines) ? 1 : 0;
    return std::max(data, title) + 2 * TDBGrid::CellTextMargin + line;
}

void TColumn::SetWidth(int width) {
    // A negative width becomes 0, which still counts as explicit.
    width_ = std::max(width, 0);
    Changed();
}

std::string TColumn::Title() const {
    // An empty title that was set also wins over the field's label.
    if (title_) return *title_;
    if (TField* field = Field()) return GridData::DisplayLabel(*field);
    return fieldName_;
}

void TColumn::SetTitle(std::string title) {
    title_ = std::move(title);
    Changed();
}

TAlignment TColumn::Alignment() const {
    TField* field = Field();
    return field ? GridData::Alignment(*field) : taLeftJustify;
}

void TColumn::SetVisible(bool visible) {
    visible_ = visible;
    Changed();
}

void TColumn::Changed() { grid_.DataChanged(); }
