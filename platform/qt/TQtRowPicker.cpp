/*
 * A modal dialog lets the user pick one row from a table whose texts come from the request. The
 * constructor sets up the model, sizes the columns and then the dialog around them, and selects
 * the initial row. OK and a double click both end in Pick, which stores the row number before
 * accepting; Cancel leaves chosen_ untouched.
 */
#include "TQtRowPicker.h"

#include <QAbstractTableModel>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include "TQtDialogButtons.h"

namespace {

constexpr int MinColumnWidth = 60;
constexpr int MaxColumnWidth = 400;

// Serves the table straight from the request, asking CellText for a cell when the view needs it.
// It holds a reference, so the request must outlive the dialog.
class TPickModel : public QAbstractTableModel {
public:
    TPickModel(const TPickRowRequest& request, QObject* parent) : QAbstractTableModel(parent), request_(request) {}
    // A valid parent is a cell, and cells have no children in a flat table.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : request_.RowCount; }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(request_.ColumnCaptions.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Without a CellText function the cells stay blank, though the rows still count.
        if (role != Qt::DisplayRole || !index.isValid() || !request_.CellText) return {};
        return QString::fromStdString(request_.CellText(index.row(), index.column()));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
        return QString::fromStdString(request_.ColumnCaptions.at(section));
    }

private:
    const TPickRowRequest& request_;
};

// The widths asked for, or else wide enough for the texts (a company's whole
// name) within bounds that keep a long text from pushing the others away.
// Returns the columns' total width.
int SetColumnWidths(QTableView& table, const std::vector<int>& widths) {
    const int columns = table.model()->columnCount();
    if (widths.empty()) {
        table.resizeColumnsToContents();
        // A column measured at 35 becomes 60, and one at 900 becomes 400.
        for (int column = 0; column < columns; ++column)
            table.setColumnWidth(column, std::clamp(table.columnWidth(column), MinColumnWidth, MaxColumnWidth));
    } else {
        // When fewer widths than columns are given, the remaining columns keep the table's default
        // width.
        for (std::size_t column = 0; column < widths.size(); ++column)
            table.setColumnWidth(static_cast<int>(column), widths[column]);
    }
    int total = 0;
    for (int column = 0; column < columns; ++column) total += table.columnWidth(column);
    // Only now: a stretched last column would not take its width from its texts.
    table.horizontalHeader()->setStretchLastSection(true);
    return total;
}

}  // namespace

TQtRowPicker::TQtRowPicker(const TPickRowRequest& request, QWidget* parent)
    : QDialog(parent), table_(new QTableView(this)) {
    setWindowTitle(QString::fromStdString(request.Title));
    setWindowModality(Qt::ApplicationModal);
    setObjectName("rowPicker");

    table_->setModel(new TPickModel(request, table_));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab then leaves the table for the buttons instead of stepping through cells.
    table_->setTabKeyNavigation(false);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(20);
    int width = SetColumnWidths(*table_, request.ColumnWidths);
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex&) { Pick(); });

    QDialogButtonBox* buttons = NewOkCancelButtons(this);
    // With no rows there is nothing to pick, so only Cancel remains usable.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(request.RowCount > 0);
    connect(buttons, &QDialogButtonBox::accepted, this, &TQtRowPicker::Pick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(buttons);
    // Room for every column beside the frame, the margins and a scroll bar.
    const QMargins margins = layout->contentsMargins();
    width += margins.left() + margins.right() + 2 * table_->frameWidth() +
             style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table_);
    // Columns of 500 with side margins of 9, a frame of 1 and a scroll bar of 16 need 500 + 18 + 2
    // + 16 = 536. Narrower tables still get 320, and beyond 900 the table scrolls sideways.
    resize(std::clamp(width, 320, 900), 360);

    // An InitialRow outside the rows, such as -1, selects nothing.
    if (request.InitialRow >= 0 && request.InitialRow < request.RowCount) {
        table_->selectRow(request.InitialRow);
        table_->scrollTo(table_->model()->index(request.InitialRow, 0), QAbstractItemView::PositionAtCenter);
    }
    table_->setFocus();
}

void TQtRowPicker::Pick() {
    const QModelIndexList rows = table_->selectionModel()->selectedRows();
    // With no row selected the dialog simply stays open.
    if (rows.isEmpty()) return;
    // The model neither sorts nor filters, so the view's row is the request's row. It is stored
    // before accept(), which ends the dialog.
    chosen_ = rows.front().row();
    accept();
}
