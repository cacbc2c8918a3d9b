/*
 * Shows the closings in a table coloured by urgency and lets the user reload them or open one.
 * Refresh runs the loader and passes its rows to Show, which fills the table and keeps a copy in
 * rows_. The button and the activation of a cell both end in OpenRow, which uses the table's row
 * number as an index into rows_ and emits the company and IE found there. Table and rows_ must
 * therefore keep the same order: sorting the table alone would open the wrong closing.
 */
#include "TClosingPanel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "HostMessages.h"
#include "PendingListStatus.h"
#include "format/FormatDateTime.h"
#include "qt/TQtText.h"

namespace host {

namespace {

// The order here is the order on the screen, and both kTitles and the cells array in Show must
// follow it. ColumnCount stays last, since it sizes them.
enum TPanelColumn { Company, Name, Ie, Closing, Notes, Value, OldestIssue, Limit, DaysLeft, ColumnCount };

constexpr THostText kTitles[ColumnCount] = {
    THostText::ColumnCompany,     THostText::ColumnName,  THostText::ColumnIe,
    THostText::ColumnClosing,     THostText::ColumnNotes, THostText::ColumnValue,
    THostText::ColumnOldestIssue, THostText::ColumnLimit, THostText::ColumnDaysLeft};

QString Date(TDateTime date) { return QString::fromStdString(DateTimeToStr(date.DatePart())); }

// The order of the tests matters: -1 has its own text and must be caught before the other
// negatives. So -3 is worded as 3 days overdue, 0 as due today, and 5 is shown as the plain
// number.
QString DaysText(const TClosingRow& row) {
    if (!row.DaysLeft) return QtText(THostText::DaysNotRunning);
    if (*row.DaysLeft == -1) return QtText(THostText::DayOverdue);
    if (*row.DaysLeft < 0) return QtMessage<THostText::DaysOverdue>(std::to_string(-*row.DaysLeft));
    if (*row.DaysLeft == 0) return QtText(THostText::DaysDueToday);
    return QString::number(*row.DaysLeft);
}

// Past or due today: red; near (PendingListNotice's days): amber.
QColor Urgency(const TClosingRow& row) {
    // A default QColor is invalid, which Show takes as "leave the background alone".
    if (!row.DaysLeft) return {};
    if (*row.DaysLeft <= 0) return QColor(0xF4, 0xB6, 0xB6);
    // If kNearLimitDays is 10, then 1 to 10 days left are amber and 11 has no colour; 0 and below
    // were taken by the red case.
    if (*row.DaysLeft <= kNearLimitDays) return QColor(0xFB, 0xE3, 0xA6);
    return {};
}

// The item comes back without an owner; Show hands it to the table, which then deletes it.
QTableWidgetItem* Cell(const QString& text, bool number = false) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

}  // namespace

TClosingPanel::TClosingPanel(TLoader loader, QWidget* parent)
    : QWidget(parent),
      loader_(std::move(loader)),
      table_(new QTableWidget(0, ColumnCount, this)),
      message_(new QLabel(this)),
      open_(new QPushButton(QtText(THostText::PanelOpen), this)) {
    setObjectName("closingPanel");
    auto* title = new QLabel(QtText(THostText::PanelTitle), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);

    table_->setObjectName("closingTable");
    for (int c = 0; c < ColumnCount; ++c) table_->setHorizontalHeaderItem(c, new QTableWidgetItem(QtText(kTitles[c])));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    // Activation is the platform's own gesture, such as a double click or Enter.
    connect(table_, &QTableWidget::itemActivated, this, [this](QTableWidgetItem* item) { OpenRow(item->row()); });
    connect(table_, &QTableWidget::itemSelectionChanged, this,
            [this] { open_->setEnabled(!table_->selectedItems().isEmpty()); });
    table_->resizeColumnsToContents();  // whole titles before any row comes

    message_->setObjectName("closingMessage");
    message_->setWordWrap(true);
    auto* refresh = new QPushButton(QtText(THostText::PanelRefresh), this);
    refresh->setObjectName("refreshButton");
    connect(refresh, &QPushButton::clicked, this, &TClosingPanel::Refresh);
    open_->setObjectName("openButton");
    open_->setEnabled(false);
    // currentRow is -1 when no cell is current, which OpenRow ignores.
    connect(open_, &QPushButton::clicked, this, [this] { OpenRow(table_->currentRow()); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(message_, 1);
    buttons->addWidget(refresh);
    buttons->addWidget(open_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);
}

void TClosingPanel::Refresh() {
    // Override cursors stack, so this one needs its matching restore below, reached after a load
    // and after a caught error alike.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        Show(loader_());
    } catch (const std::exception& e) {
        // When the loader raises, Show has not run: the table and rows_ still hold the previous
        // load, and just the message changes.
        message_->setText(QtMessage<THostText::PanelRefreshFailed>(e.what()));
    }
    QApplication::restoreOverrideCursor();
}

void TClosingPanel::Show(const std::vector<TClosingRow>& rows) {
    rows_ = rows;
    // Shrinking drops the surplus rows with their items; in the rows that remain, setItem below
    // replaces the old ones.
    table_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < table_->rowCount(); ++r) {
        const TClosingRow& row = rows[static_cast<std::size_t>(r)];
        const QString cells[ColumnCount] = {QString::fromStdString(row.Company),
                                            QString::fromStdString(row.CompanyName),
                                            QString::fromStdString(row.Ie),
                                            Date(row.ClosingDate),
                                            QString::number(row.Notes),
                                            QString::fromStdString(MoneyText(row.Value)),
                                            Date(row.OldestIssue),
                                            row.LimitDate ? Date(*row.LimitDate) : QtText(THostText::NoLimitDate),
                                            DaysText(row)};
        for (int c = 0; c < ColumnCount; ++c) {
            QTableWidgetItem* item = Cell(cells[c], c == Notes || c == Value || c == DaysLeft);
            if (const QColor colour = Urgency(row); colour.isValid()) item->setBackground(colour);
            table_->setItem(r, c, item);
        }
    }
    table_->resizeColumnsToContents();
    // No row is chosen for the user: a selected row would hide its urgency colour.
    table_->clearSelection();
    // Clearing the selection leaves the current cell in place, and currentRow would still name a
    // row; an invalid index resets it.
    table_->setCurrentIndex({});
    open_->setEnabled(false);
    message_->setText(rows.empty() ? QtText(THostText::PanelEmpty)
                                   : QtMessage<THostText::PanelCount>(std::to_string(rows.size())));
}

void TClosingPanel::OpenRow(int row) {
    // Covers the -1 of an empty choice as well as a table without rows.
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    const TClosingRow& chosen = rows_[static_cast<std::size_t>(row)];
    // Both texts are copied into QStrings before the signal goes out, so a slot may refresh the
    // panel and replace rows_.
    emit OpenRequested(QString::fromStdString(chosen.Company), QString::fromStdString(chosen.Ie));
}

}  // namespace host
