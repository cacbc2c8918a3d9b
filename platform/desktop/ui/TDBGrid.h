#pragma once
// A grid that shows the rows of a dataset through a data source. The grid's
// rows are the dataset's rows and its current row is the dataset's current
// row. A cell shows its field's display text for that row, obtained without
// moving the current row. The renderer reads the model below and asks only
// for the cells it draws.
//
// Keys: Up, Down, Page Up, Page Down, Home and End move the current row
// (a page is PageRows() rows). With dgTabs and without dgRowSelect, Tab and
// Shift+Tab move between the columns and leave the grid past the last (first)
// one; with dgRowSelect the row is the only cell, so they move to the next
// (previous) row and stay on the last (first) one. Ctrl+Tab and
// Ctrl+Shift+Tab are left to the form, which moves the focus on (TForm.h).
//
// Working with the rows, by keys, by the titles and by the context menu
// (ContextPopup), all through the user-interface backend:
// - A click on a column's title (ClickTitle) sorts the rows by its field
//   (TClientDataSet::SortBy), ascending; a click on the sorted column
//   reverses it. The current row stays on its record, the selection of
//   every row stays, and the order holds through reloads.
// - Ctrl+A selects every row, until the current row moves, a row is
//   clicked or other rows come. Ctrl+C (Ctrl+Insert) copies the selected rows, the current one
//   or every one, to the clipboard as tab-separated display texts under a
//   line of titles (GridSpreadsheetText.h).
// - Ctrl+F asks for a text and makes current the next row that holds it
//   (GridFind.h), from the row below the current one round to it, or says
//   that none does; F3 looks again for the last text.
// - "Exportar CSV…" asks for a file (and before replacing one) and writes
//   every row there as a Brazilian spreadsheet's CSV, whole or not at all
//   (SaveFileWhole.h), under the progress window; "Exportar planilha…" does
//   the same with an .xlsx workbook whose columns take their fields' kinds
//   (GridSheet in GridSpreadsheetText.h): codes stay texts, amounts numbers,
//   dates dates.
// - The context-menu key (and Shift+F10) opens the menu at the current row.
// - A form's code may add its own items to the menu, after the grid's
//   (AddMenuAction): the grid knows of them only their captions, when they
//   are enabled and what they run, so no control learns of a screen. Such an
//   item works on ChosenRows: every row after Ctrl+A, else the current one.
// A prompt, menu or file dialog is the backend's, not a control: the focus
// stays in the grid, and no exit handler runs.
//
// Scrolling: the grid shows whole rows from TopRow down. When the current
// row moves above TopRow it becomes the top row; when it moves past the
// page it becomes the page's last row; TopRow never leaves fewer than a
// page of rows below it when there are more.
//
// Cells: a cell's text lies CellTextMargin pixels inside its column's left
// and right edges, and a column line takes the column's last pixel. A text
// wider than that room is cut where it is drawn; CellHint gives it whole,
// for a hint where the pointer rests on the cell, and OnGetCellHint may
// change or extend that hint.
#include <functional>
#include <string>
#include <vector>

#include "TBorderStyle.h"
#include "TDBGridColumns.h"
#include "TDBGridOption.h"
#include "TWinControl.h"
#include "dataset/TDataLink.h"

class TDataSource;
enum class TDesktopText;
class TDBGrid;

// An item a form's code adds to a grid's context menu: its caption, the keys
// shown beside it (may be empty), whether it is enabled when the menu opens
// (none: while the grid has rows) and what it does.
struct TGridMenuAction {
    std::string Caption;
    std::string ShortCut;
    std::function<bool(const TDBGrid& grid)> Enabled;
    std::function<void(TDBGrid& grid)> Run;
};

// Hint arrives as the grid made it (the cut text, or empty); the handler sets
// what is shown, empty for no hint.
using TGetCellHintEvent = std::function<void(const TDBGrid& grid, int row, int column, std::string& hint)>;

class TDBGrid : public TWinControl {
    PM_DECLARE_CLASSINFO
public:
    explicit TDBGrid(TComponent* owner);
    ~TDBGrid() override;

    TDataSource* DataSource() const { return dataLink_.DataSource(); }
    void SetDataSource(TDataSource* dataSource);

    TDBGridColumns& Columns() { return columns_; }
    const TDBGridColumns& Columns() const { return columns_; }
    TDBGridOptions Options() const { return options_; }
    void SetOptions(TDBGridOptions options);
    TFont& TitleFont() { return titleFont_; }
    const TFont& TitleFont() const { return titleFont_; }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    // bsNone or bsSingle; raises Exception for the form-only styles.
    void SetBorderStyle(TBorderStyle style);
    bool ReadOnly() const { return readOnly_ || !options_.Contains(dgEditing); }
    void SetReadOnly(bool readOnly);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int height);

    // The model the renderer draws.
    int RowCount() const;  // 0 without an open dataset
    // 0-based; -1 without rows.
    int CurrentRow() const;
    // Moves the dataset's current row (clamped to the rows).
    void SetCurrentRow(int row);
    // The display text of column's field at row; "" for a column without a
    // field or a row out of range.
    std::string CellText(int row, int column) const;
    // The column of the current cell (0 with dgRowSelect).
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int column);
    // Rows in a page: the whole data rows that fit the client height below
    // the title row, above a horizontal scroll bar when the visible columns
    // are wider than the client width (less a vertical one when the rows
    // overflow).
    int PageRows() const;
    // The first row shown (0 without rows); see Scrolling above.
    int TopRow() const { return topRow_; }
    // The user scrolled the rows without moving the current row.
    void SetTopRow(int row);

    static constexpr int CellTextMargin = 2;
    // The pixels a cell's text has in column: its width less the margins
    // and the column line.
    int CellTextRoom(int column) const;
    // The whole text of the cell when it is wider, in the grid's font, than
    // its room, "" when it fits; then as OnGetCellHint makes it.
    std::string CellHint(int row, int column) const;
    TGetCellHintEvent OnGetCellHint;

    // See "Working with the rows" above.
    void ClickTitle(int column);
    // The column whose field orders the rows, or -1.
    int SortColumn() const;
    bool SortDescending() const;
    bool AllRowsSelected() const { return allRowsSelected_; }
    void SelectAllRows();
    void CopyToClipboard() const;
    void Find();
    void FindNext();
    void ExportCsv();
    // The user clicked row: it becomes current and the only one selected,
    // also when it was current already under Ctrl+A.
    void ClickRow(int row);
    void ExportXlsx();
    // The user opened the context menu on row (-1: outside the rows): the
    // row becomes current, unless every row is selected, and the menu runs.
    void ContextPopup(int row);
    // Adds action to the context menu, after the grid's own items and those
    // added before.
    void AddMenuAction(TGridMenuAction action);
    // The rows the user chose, in the grid's order: every row after Ctrl+A,
    // else the current one; none without rows.
    std::vector<int> ChosenRows() const;

    int FrameWidth() const override;
    // The dataset told the data source its rows, position or fields
    // changed, or the columns changed.
    void DataChanged(TDataChange change = TDataChange::Fields);

protected:
    void HandleKeyDown(std::uint16_t& key, TShiftState shift) override;

private:
    // Brings TopRow to the current row and the row count by the rule above.
    void ScrollToCurrentRow();
    int ClampedTopRow(int row) const;
    // Ctrl+C, Ctrl+A, Ctrl+F, F3 and the context-menu keys; false for other keys.
    bool HandleRowsKey(std::uint16_t key, TShiftState shift);
    // Makes the next row from `from` holding findText_ current.
    void FindFrom(int from);
    void SetAllRowsSelected(bool selected);
    // A file name from the form's caption, without what file names cannot hold.
    // What a form of export asks the user for: the dialog's caption, its
    // filter and the file's suffix.
    struct TExportForm {
        TDesktopText Caption, Filter;
        const char* Suffix;
    };
    // Asks for the file (and before replacing one), then saves contents()
    // there whole, under the progress window.
    void Export(const TExportForm& form, const std::function<std::string()>& contents);
    std::string ExportFileName(const char* suffix) const;

    // Every change of the dataset, and the source's destruction, redraw the grid.
    TDataLink dataLink_{[this](TDataChange change) { DataChanged(change); }};
    TDBGridColumns columns_{*this};
    TDBGridOptions options_;
    TFont titleFont_;
    TBorderStyle borderStyle_ = bsSingle;
    bool readOnly_ = false;
    int defaultRowHeight_ = 17;
    int selectedIndex_ = 0;
    int topRow_ = 0;
    bool allRowsSelected_ = false;
    std::string findText_;
    std::vector<TGridMenuAction> menuActions_;
};
