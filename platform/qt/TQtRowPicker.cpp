#include "TQtRowPicker.h"

#include <QAbstractTableModel>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

class TPickModel : public QAbstractTableModel {
public:
    TPickModel(const TPickRowRequest& request, QObject* parent)
        : QAbstractTableModel(parent), request_(request) {}
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : request_.RowCount; }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(request_.ColumnCaptions.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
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
    table_->setTabKeyNavigation(false);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(20);
    table_->horizontalHeader()->setStretchLastSection(true);
    int width = 0;
    for (std::size_t column = 0; column < request.ColumnCaptions.size(); ++column) {
        const int w = column < request.ColumnWidths.size() ? request.ColumnWidths[column] : 160;
        table_->setColumnWidth(static_cast<int>(column), w);
        width += w;
    }
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex&) { Pick(); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText("OK");
    buttons->button(QDialogButtonBox::Cancel)->setText("Cancelar");
    buttons->button(QDialogButtonBox::Ok)->setEnabled(request.RowCount > 0);
    connect(buttons, &QDialogButtonBox::accepted, this, &TQtRowPicker::Pick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(buttons);
    resize(std::clamp(width + 40, 320, 900), 360);

    if (request.InitialRow >= 0 && request.InitialRow < request.RowCount) {
        table_->selectRow(request.InitialRow);
        table_->scrollTo(table_->model()->index(request.InitialRow, 0), QAbstractItemView::PositionAtCenter);
    }
    table_->setFocus();
}

void TQtRowPicker::Pick() {
    const QModelIndexList rows = table_->selectionModel()->selectedRows();
    if (rows.isEmpty()) return;
    chosen_ = rows.front().row();
    accept();
}
