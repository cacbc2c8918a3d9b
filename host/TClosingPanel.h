#pragma once
// The closing day at a glance: every company and IE whose closing has come
// with notes awaiting conclusion, the most urgent first (as the server sorts
// them), with the days to the legal limit of each one's most urgent note
// coloured when it is near or past. Refreshed on demand; opening a row
// (double click, Enter or "Abrir") asks for the screen at that company and IE.
#include <QWidget>
#include <functional>
#include <vector>

#include "TClosingOverview.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace host {

class TClosingPanel : public QWidget {
    Q_OBJECT
public:
    using TLoader = std::function<std::vector<TClosingRow>()>;

    TClosingPanel(TLoader loader, QWidget* parent = nullptr);

    // Loads the rows again; a failure keeps the rows shown and says why.
    void Refresh();
    const std::vector<TClosingRow>& Rows() const { return rows_; }

signals:
    void OpenRequested(const QString& company, const QString& ie);

private:
    void Show(const std::vector<TClosingRow>& rows);
    void OpenRow(int row);

    TLoader loader_;
    std::vector<TClosingRow> rows_;
    QTableWidget* table_;
    QLabel* message_;
    QPushButton* open_;
};

}  // namespace host
