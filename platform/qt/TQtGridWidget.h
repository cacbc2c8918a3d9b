#pragma once
// A data grid as a QTableView over TQtGridModel: the grid's columns, title
// font, colour, lines, whole-row selection, no indicator column and no
// editing. The selected row is the dataset's current row; clicks and keys
// go to the platform grid, which moves it. Rows scroll whole, from the
// platform grid's TopRow; the user's scrolling sets it. Cells are drawn by
// TQtGridCellDelegate, and a cut cell's tooltip is the grid's hint. A
// title's click, a right press on a row and the rows' selection are the
// platform grid's too: Qt shows its sorted column and all its rows selected.
#include <QTableView>

#include "TQtMirror.h"

class TDBGrid;
class TQtGridModel;

class TQtGridWidget : public QTableView, public TQtMirror {
    Q_OBJECT
public:
    TQtGridWidget(TQtBackend& backend, TDBGrid& grid, QWidget* parent);
    ~TQtGridWidget() override;
    QWidget& Widget() override { return *this; }
    TQtGridModel& Model() const { return *model_; }

    void MousePress(const QPoint& position, bool doubleClick) override;
    void ContextMenuPress(const QPoint& position) override;

protected:
    void SyncAppearance() override;
    void SyncData() override;
    void SyncFocus() override { SyncData(); }
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

private:
    TDBGrid* Grid() const;
    void ApplyColumnWidths();
    void ShowCurrentRow();
    void ColumnResized(int section, int newSize);
    void TopRowScrolled(int top);
    void StartAtAWholeRow();
    void TitleClicked(int section);
    void ShowSortColumn();

    TQtGridModel* model_;
    bool applyingWidths_ = false;
    bool followingTopRow_ = false;
};
