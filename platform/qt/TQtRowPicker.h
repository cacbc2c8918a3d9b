#pragma once
// The search buttons' picker: a modal dialog with a table of the offered
// rows under the search's title. OK or Enter or a double-click picks the
// selected row; Cancel, Escape or closing the window picks nothing. The
// table asks for the texts of the rows it draws only.
#include <QDialog>
#include <optional>

#include "ui/TUserInterfaceBackend.h"

class QTableView;

class TQtRowPicker : public QDialog {
    Q_OBJECT
public:
    TQtRowPicker(const TPickRowRequest& request, QWidget* parent);

    QTableView& Table() const { return *table_; }
    // The row chosen once the dialog has closed, or nullopt.
    std::optional<int> Chosen() const { return chosen_; }

private:
    void Pick();

    QTableView* table_;
    std::optional<int> chosen_;
};
