#pragma once
// Draws a grid cell's text where the platform grid lays it out: inside
// TDBGrid::CellTextMargin of its column's edges, cut to the column's
// CellTextRoom. The platform grid decides from the same room whether the
// cell gets a hint, so a text is shown cut exactly when its hint exists.
#include <QStyledItemDelegate>

class TDBGrid;
class TQtGridModel;

class TQtGridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TQtGridCellDelegate(const TDBGrid& grid, const TQtGridModel& model, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const TDBGrid& grid_;
    const TQtGridModel& model_;
};
