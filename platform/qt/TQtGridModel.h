#pragma once
// The rows of a platform data grid as a Qt table model. Qt asks only for
// the cells it draws, so a long list costs only its visible rows: data()
// asks the grid for the display text of one cell, which the field's display
// text handler gives without moving the dataset's current row. A cell's
// tooltip is the platform grid's hint for it.
#include <QAbstractTableModel>
#include <vector>

class TDBGrid;

class TQtGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TQtGridModel(TDBGrid& grid, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The grid's column that a model column shows (invisible columns are
    // left out).
    int GridColumn(int modelColumn) const { return columns_.at(modelColumn); }
    // Reads the rows and columns again: a reset when their number or the
    // columns changed, otherwise a repaint of the cells Qt shows.
    void Refresh();
    void Detach() { grid_ = nullptr; }

private:
    std::vector<int> VisibleColumns() const;

    TDBGrid* grid_;
    int rows_ = 0;
    std::vector<int> columns_;
};
