/*
 * Serves a grid's cells and titles to Qt views. The row count and the list of visible columns are
 * cached, while texts, fonts and alignments are read from the grid at each request. Refresh is
 * where the cache changes and where the views hear of it. Once Detach has cleared the grid
 * pointer, requests for cells and titles give empty values.
 */
#include "TQtGridModel.h"

#include "TQtFonts.h"
#include "ui/TDBGrid.h"

namespace {

Qt::Alignment HorizontalAlignment(TAlignment alignment) {
    switch (alignment) {
        case taRightJustify: return Qt::AlignRight;
        case taCenter: return Qt::AlignHCenter;
        case taLeftJustify: break;
    }
    return Qt::AlignLeft;
}

}  // namespace

TQtGridModel::TQtGridModel(TDBGrid& grid, QObject* parent) : QAbstractTableModel(parent), grid_(&grid) {
    rows_ = grid.RowCount();
    columns_ = VisibleColumns();
}

// The position in the list is the model column and the value is the grid column: with grid columns
// 0, 1 and 2 and column 1 hidden it gives {0, 2}, so model column 1 shows grid column 2.
std::vector<int> TQtGridModel::VisibleColumns() const {
    std::vector<int> visible;
    if (!grid_) return visible;
    for (int i = 0; i < grid_->Columns().Count(); ++i)
        if (grid_->Columns()[i].Visible()) visible.push_back(i);
    return visible;
}

// A valid parent is a cell, and the cells of a table have no children.
int TQtGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int TQtGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TQtGridModel::data(const QModelIndex& index, int role) const {
    if (!grid_ || !index.isValid() || index.row() >= rows_) return {};
    const int column = columns_.at(index.column());
    if (role == Qt::DisplayRole) return QString::fromStdString(grid_->CellText(index.row(), column));
    if (role == Qt::ToolTipRole) {
        // Asked where the pointer rests: the platform grid says whether the text is cut.
        const std::string hint = grid_->CellHint(index.row(), column);
        return hint.empty() ? QVariant() : QVariant(QString::fromStdString(hint));
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter | HorizontalAlignment(grid_->Columns()[column].Alignment()));
    return {};
}

QVariant TQtGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!grid_ || orientation != Qt::Horizontal || section >= static_cast<int>(columns_.size())) return {};
    const TColumn& column = grid_->Columns()[columns_.at(section)];
    if (role == Qt::DisplayRole) return QString::fromStdString(column.Title());
    if (role == Qt::FontRole) return ToQFont(grid_->TitleFont());
    if (role == Qt::ForegroundRole) return ToQColor(grid_->TitleFont().Color());
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignVCenter | Qt::AlignLeft);
    return {};
}

Qt::ItemFlags TQtGridModel::flags(const QModelIndex& index) const {
    // Selectable for the row highlight; never editable from Qt.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void TQtGridModel::Refresh() {
    // A detached grid counts as no rows and no columns, so a refresh then empties the model.
    const int rows = grid_ ? grid_->RowCount() : 0;
    const std::vector<int> columns = VisibleColumns();
    // A reset makes views drop their selection and current cell, so it is kept for a change of
    // shape. Qt requires the counts to change only between the begin and end calls.
    if (rows != rows_ || columns != columns_) {
        beginResetModel();
        rows_ = rows;
        columns_ = columns;
        endResetModel();
        return;
    }
    // With 3 rows and 2 columns the range runs from (0, 0) to (2, 1); an empty grid has no such
    // corners to name.
    if (rows_ > 0 && !columns_.empty())
        emit dataChanged(index(0, 0), index(rows_ - 1, static_cast<int>(columns_.size()) - 1));
    if (!columns_.empty()) emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(columns_.size()) - 1);
}
