#include "TQtGridWidget.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include "TQtBackend.h"
#include "TQtFonts.h"
#include "TQtGridCellDelegate.h"
#include "TQtGridModel.h"
#include "ui/TDBGrid.h"

TQtGridWidget::TQtGridWidget(TQtBackend& backend, TDBGrid& grid, QWidget* parent)
    : QTableView(parent), TQtMirror(backend, grid), model_(new TQtGridModel(grid, this)) {
    setModel(model_);
    setItemDelegate(new TQtGridCellDelegate(grid, *model_, this));
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows scroll whole: the scroll bar's value is the platform grid's top row.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int top) { TopRowScrolled(top); });
    // Rows of one height: Qt then lays out a long list without measuring it.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    // A click on a title sorts, on the platform grid; Qt never sorts by itself.
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) { TitleClicked(section); });
    horizontalHeader()->setMinimumSectionSize(8);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int newSize) { ColumnResized(section, newSize); });
}

TQtGridWidget::~TQtGridWidget() { model_->Detach(); }

TDBGrid* TQtGridWidget::Grid() const { return dynamic_cast<TDBGrid*>(Control()); }

void TQtGridWidget::SyncAppearance() {
    TQtMirror::SyncAppearance();
    TDBGrid* grid = Grid();
    if (!grid) return;
    const TDBGridOptions options = grid->Options();
    verticalHeader()->setVisible(options.Contains(dgIndicator));
    horizontalHeader()->setVisible(options.Contains(dgTitles));
    horizontalHeader()->setSectionsMovable(options.Contains(dgColumnResize));
    horizontalHeader()->setSectionResizeMode(options.Contains(dgColumnResize) ? QHeaderView::Interactive
                                                                              : QHeaderView::Fixed);
    horizontalHeader()->setFont(ToQFont(grid->TitleFont()));
    setShowGrid(options.Contains(dgColLines) || options.Contains(dgRowLines));
    setSelectionBehavior(options.Contains(dgRowSelect) ? QAbstractItemView::SelectRows
                                                       : QAbstractItemView::SelectItems);
    setFrameShape(grid->BorderStyle() == bsNone ? QFrame::NoFrame : QFrame::WinPanel);
    setFrameShadow(QFrame::Sunken);
    // The style's minimum row height would override the grid's own.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(grid->DefaultRowHeight());
    // The title row is a row of the grid's height, as the platform's page counts it.
    horizontalHeader()->setFixedHeight(grid->DefaultRowHeight());
    QPalette colours = palette();
    colours.setColor(QPalette::Base, ToQColor(grid->Color()));
    colours.setColor(QPalette::Text, ToQColor(grid->Font().Color()));
    setPalette(colours);
    ApplyColumnWidths();
}

void TQtGridWidget::SyncData() {
    model_->Refresh();
    ApplyColumnWidths();
    ShowCurrentRow();
    ShowSortColumn();
}

void TQtGridWidget::ShowSortColumn() {
    TDBGrid* grid = Grid();
    const int sorted = grid ? grid->SortColumn() : -1;
    int section = -1;
    for (int i = 0; sorted >= 0 && i < model_->columnCount(); ++i)
        if (model_->GridColumn(i) == sorted) section = i;
    const Qt::SortOrder order = grid && grid->SortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder;
    horizontalHeader()->setSortIndicator(section, order);
}

void TQtGridWidget::TitleClicked(int section) {
    TDBGrid* grid = Grid();
    if (!grid || section < 0 || section >= model_->columnCount()) return;
    Backend().RunUserAction([&] { grid->ClickTitle(model_->GridColumn(section)); });
}

void TQtGridWidget::ApplyColumnWidths() {
    TDBGrid* grid = Grid();
    if (!grid) return;
    applyingWidths_ = true;
    for (int section = 0; section < model_->columnCount(); ++section)
        setColumnWidth(section, grid->Columns()[model_->GridColumn(section)].Width());
    applyingWidths_ = false;
}

void TQtGridWidget::ColumnResized(int section, int newSize) {
    // The user dragged a column edge: the column's width is part of the model.
    TDBGrid* grid = Grid();
    if (applyingWidths_ || !grid || section >= model_->columnCount()) return;
    applyingWidths_ = true;
    grid->Columns()[model_->GridColumn(section)].SetWidth(newSize);
    applyingWidths_ = false;
}

void TQtGridWidget::ShowCurrentRow() {
    TDBGrid* grid = Grid();
    const int row = grid ? grid->CurrentRow() : -1;
    if (row < 0 || row >= model_->rowCount() || model_->columnCount() == 0) {
        selectionModel()->clearSelection();
        return;
    }
    const int column = grid->Options().Contains(dgRowSelect) ? 0 : grid->SelectedIndex();
    const QModelIndex current = model_->index(row, std::clamp(column, 0, model_->columnCount() - 1));
    // The current row is highlighted while the grid has the focus, or
    // always with dgAlwaysShowSelection.
    const bool highlight = grid->Focused() || grid->Options().Contains(dgAlwaysShowSelection);
    QItemSelectionModel::SelectionFlags flags =
        highlight ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Clear;
    if (grid->Options().Contains(dgRowSelect)) flags |= QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(current, flags);
    if (highlight && grid->AllRowsSelected())
        selectionModel()->select(QItemSelection(model_->index(0, 0),
                                                model_->index(model_->rowCount() - 1, model_->columnCount() - 1)),
                                 QItemSelectionModel::Select);
    // The column into view; the rows from the platform's top row. Qt's own
    // scrolling here is not the user's.
    followingTopRow_ = true;
    scrollTo(current);
    verticalScrollBar()->setValue(grid->TopRow());
    followingTopRow_ = false;
}

void TQtGridWidget::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    StartAtAWholeRow();
}

void TQtGridWidget::updateGeometries() {
    QTableView::updateGeometries();
    StartAtAWholeRow();
}

void TQtGridWidget::StartAtAWholeRow() {
    // At the end of its range Qt lines the last row up with the bottom,
    // which cuts the top row when the rows do not fill the view exactly.
    const int top = verticalScrollBar()->value();
    if (top >= verticalHeader()->count() || verticalHeader()->offset() == verticalHeader()->sectionPosition(top))
        return;
    verticalHeader()->setOffsetToSectionPosition(top);
    viewport()->update();
}

void TQtGridWidget::TopRowScrolled(int top) {
    if (TDBGrid* grid = Grid(); grid && !followingTopRow_) grid->SetTopRow(top);
}

void TQtGridWidget::MousePress(const QPoint& position, bool doubleClick) {
    TQtMirror::MousePress(position, doubleClick);
    TDBGrid* grid = Grid();
    if (!grid || !grid->Focused()) return;
    const QModelIndex at = indexAt(position);
    if (!at.isValid()) return;
    if (!grid->Options().Contains(dgRowSelect)) grid->SetSelectedIndex(model_->GridColumn(at.column()));
    grid->ClickRow(at.row());
}

void TQtGridWidget::ContextMenuPress(const QPoint& position) {
    // As a click first: the focus moves into the grid through the form.
    TQtMirror::MousePress(position, false);
    TDBGrid* grid = Grid();
    if (!grid || !grid->Focused()) return;
    const QModelIndex at = indexAt(position);
    grid->ContextPopup(at.isValid() ? at.row() : -1);
}

void TQtGridWidget::keyPressEvent(QKeyEvent* event) { event->ignore(); }
