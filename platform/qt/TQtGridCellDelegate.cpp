/*
 * Paints a cell in two passes: the Qt style draws the cell with its text removed, then the text is
 * drawn separately, elided to the width the grid gives for that column. The grid and the model are
 * held by reference, so both must outlive any painting.
 */
#include "TQtGridCellDelegate.h"

#include <QApplication>
#include <QPainter>

#include "TQtGridModel.h"
#include "ui/TDBGrid.h"

TQtGridCellDelegate::TQtGridCellDelegate(const TDBGrid& grid, const TQtGridModel& model, QObject* parent)
    : QStyledItemDelegate(parent), grid_(grid), model_(model) {}

void TQtGridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QString text = cell.text;
    cell.text.clear();  // the style draws background, selection and focus only
    QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);

    // The index counts visible columns only, so the model translates it to the grid's own column
    // number before the width is asked for.
    const int room = grid_.CellTextRoom(model_.GridColumn(index.column()));
    const QRect area(cell.rect.left() + TDBGrid::CellTextMargin, cell.rect.top(), room, cell.rect.height());
    const bool selected = cell.state & QStyle::State_Selected;
    painter->save();
    painter->setFont(cell.font);
    painter->setPen(cell.palette.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setClipRect(cell.rect);
    painter->drawText(area, static_cast<int>(cell.displayAlignment) | Qt::TextSingleLine,
                      cell.fontMetrics.elidedText(text, Qt::ElideRight, room));
    painter->restore();
}
