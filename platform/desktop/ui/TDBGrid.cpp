/*
 * Shows the rows of a dataset and handles the keys, clicks and menu commands on them. Row count,
 * current row, cell text and sort order are read through GridData each time; the grid itself keeps
 * only view state such as the columns, the selected column, the top row, the mark for all rows and
 * the last search text. Keys, clicks and searches move the dataset through SetCurrentRow, and
 * DataChanged brings the current row into view and tells the backend. Copying, searching,
 * exporting and the menu need an installed backend, as Application->Backend() raises without one.
 */
#include "TDBGrid.h"

#include <algorithm>

#include <filesystem>
#include <sstream>

#include "ControlBorderStyle.h"
#include "Dialogs.h"
#include "DisplayMetrics.h"
#include "GridData.h"
#include "GridFind.h"
#include "GridSpreadsheetText.h"
#include "KeyCodes.h"
#include "LayoutProperties.h"
#include "SaveFileWhole.h"
#include "TApplication.h"
#include "TForm.h"
#include "component/TClassInfoBuilder.h"
#include "dataset/TDataSource.h"
#include "sheet/XlsxWriter.h"
#include "ui/DesktopMessages.h"

namespace {

// The dotted name Title.Caption is matched as one whole name. An unknown name fails with its line
// in the layout rather than being skipped.
void ApplyColumnProperty(TColumn& column, const TLayoutProperty& property, TLayoutContext& ctx) {
    const TLayoutValue& v = property.Value;
    if (property.Name == "FieldName")
        column.SetFieldName(TLayoutConvert<std::string>::From(v, ctx));
    else if (property.Name == "Width")
        column.SetWidth(TLayoutConvert<int>::From(v, ctx));
    else if (property.Name == "Title.Caption")
        column.SetTitle(TLayoutConvert<std::string>::From(v, ctx));
    else if (property.Name == "Visible")
        column.SetVisible(TLayoutConvert<bool>::From(v, ctx));
    else
        ctx.Fail("unknown column property " + property.Name + " (line " + std::to_string(property.Line) + ")");
}

void ReadColumns(TComponent& component, const TLayoutValue& v, TLayoutContext& ctx) {
    if (v.Kind != TLayoutValue::TKind::Collection)
        ctx.Fail(std::string("Columns needs a collection < item ... end >, not ") + v.KindName());
    // The cast holds because StaticClassInfo registers this reader for TDBGrid; it must not be
    // registered for a class outside that family.
    TDBGridColumns& columns = static_cast<TDBGrid&>(component).Columns();
    // A collection replaces the columns there are, so reading a second layout does not append to
    // those of the first.
    columns.Clear();
    for (const std::vector<TLayoutProperty>& entry : v.Entries) {
        TColumn& column = columns.Add();
        for (const TLayoutProperty& property : entry) ApplyColumnProperty(column, property, ctx);
    }
}

}  // namespace

TDBGrid::TDBGrid(TComponent* owner) : TWinControl(owner) {
    options_ = {dgEditing,  dgTitles, dgIndicator,     dgColumnResize, dgColLines,
                dgRowLines, dgTabs,   dgConfirmDelete, dgCancelOnExit};
    SetBounds(0, 0, 320, 120);
    SetDefaultColor(clWindow);
    SetTabStop(true);
    // Unlike the control's own font, the title font follows no parent; a change to it only asks
    // for a redraw.
    titleFont_.OnChange = [this] { Changed(TControlChange::Appearance); };
}

TDBGrid::~TDBGrid() = default;

void TDBGrid::SetDataSource(TDataSource* dataSource) {
    if (dataSource == DataSource()) return;
    // The link is switched first so that DataChanged reads the rows of the new source.
    dataLink_.SetDataSource(dataSource);
    DataChanged();
}

void TDBGrid::SetOptions(TDBGridOptions options) {
    if (options == options_) return;
    options_ = options;
    // Selecting whole rows leaves no column to choose, so the index rests at 0 and
    // SetSelectedIndex holds it there.
    if (options_.Contains(dgRowSelect)) selectedIndex_ = 0;
    Changed(TControlChange::Appearance);
}

void TDBGrid::SetBorderStyle(TBorderStyle style) {
    CheckControlBorderStyle(*this, style);
    if (style == borderStyle_) return;
    borderStyle_ = style;
    Resized();
    Changed(TControlChange::Appearance);
}

void TDBGrid::SetReadOnly(bool readOnly) {
    if (readOnly == readOnly_) return;
    readOnly_ = readOnly;
    Changed(TControlChange::Appearance);
}

void TDBGrid::SetDefaultRowHeight(int height) {
    // PageRows divides by this height, so zero must never be stored.
    if (height < 1)
        throw Exception("DefaultRowHeight of " + NameOf(*this) + " must be at least 1, not " + std::to_string(height));
    defaultRowHeight_ = height;
    Changed(TControlChange::Appearance);
}

int TDBGrid::RowCount() const { return GridData::RowCount(DataSource()); }

int TDBGrid::CurrentRow() const { return GridData::CurrentRow(DataSource()); }

void TDBGrid::SetCurrentRow(int row) {
    int count = RowCount();
    // With no rows the upper bound below would be -1, which std::clamp does not allow.
    if (count == 0) return;
    // Callers may pass CurrentRow() plus or minus any step: with 10 rows, 12 becomes 9 and -1
    // becomes 0.
    GridData::MoveTo(DataSource(), std::clamp(row, 0, count - 1));
}

std::string TDBGrid::CellText(int row, int column) const {
    if (column < 0 || column >= columns_.Count() || row < 0 || row >= RowCount()) return {};
    TField* field = columns_[column].Field();
    return field ? GridData::DisplayText(*field, row) : std::string();
}

void TDBGrid::SetSelectedIndex(int column) {
    int last = columns_.Count() - 1;
    // Without columns the index is 0, not -1. With 4 columns a request for 7 gives 3.
    int index = options_.Contains(dgRowSelect) || last < 0 ? 0 : std::clamp(column, 0, last);
    if (index == selectedIndex_) return;
    selectedIndex_ = index;
    Notify(TControlChange::Data);
}

// Counts the whole rows that fit below the titles. With a client height of 116, rows of 17 and
// titles, 99 pixels remain, so 5 rows fit. Ten rows need 170, so a vertical bar appears and
// narrows the room for columns; if they no longer fit, a horizontal bar of, say, 17 leaves 82
// pixels and 4 rows. The result is at least 1, so that paging still moves in a tiny grid.
int TDBGrid::PageRows() const {
    const int rowsHeight = ClientHeight() - (options_.Contains(dgTitles) ? defaultRowHeight_ : 0);
    const int scrollBar = ScrollBarSize();
    const bool vertical = RowCount() * defaultRowHeight_ > rowsHeight;
    int columnsWidth = 0;
    for (int i = 0; i < columns_.Count(); ++i)
        if (columns_[i].Visible()) columnsWidth += columns_[i].Width();
    const bool horizontal = columnsWidth > ClientWidth() - (vertical ? scrollBar : 0);
    return std::max(1, (rowsHeight - (horizontal ? scrollBar : 0)) / defaultRowHeight_);
}

void TDBGrid::SetTopRow(int row) {
    const int top = ClampedTopRow(row);
    if (top == topRow_) return;
    topRow_ = top;
    Notify(TControlChange::Data);
}

// The last page stays full: 10 rows at 4 a page allow a top row of at most 6. When all rows fit,
// only 0 is possible.
int TDBGrid::ClampedTopRow(int row) const { return std::clamp(row, 0, std::max(0, RowCount() - PageRows())); }

// Scrolls no further than needed. With top 2 and 4 rows a page, rows 2 to 5 are in view; current
// row 9 moves the top to 9 - 4 + 1 = 6. No notice is sent here, so the caller must send one, as
// DataChanged does.
void TDBGrid::ScrollToCurrentRow() {
    const int current = CurrentRow();
    int top = topRow_;
    if (current >= 0 && current < top) top = current;
    if (current >= top + PageRows()) top = current - PageRows() + 1;
    topRow_ = ClampedTopRow(top);
}

int TDBGrid::CellTextRoom(int column) const {
    if (column < 0 || column >= columns_.Count()) return 0;
    const int line = options_.Contains(dgColLines) ? 1 : 0;
    return std::max(0, columns_[column].Width() - 2 * CellTextMargin - line);
}

std::string TDBGrid::CellHint(int row, int column) const {
    std::string hint = CellText(row, column);
    // Text that fits needs no hint, so only cut-off text is offered by default. OnGetCellHint is
    // still called for cells whose text fits or is empty.
    if (!hint.empty() && TextWidth(Font(), hint) <= CellTextRoom(column)) hint.clear();
    if (OnGetCellHint && row >= 0 && row < RowCount() && column >= 0 && column < columns_.Count())
        OnGetCellHint(*this, row, column, hint);
    return hint;
}

int TDBGrid::FrameWidth() const { return borderStyle_ == bsSingle ? 2 : 0; }

void TDBGrid::DataChanged(TDataChange change) {
    // The mark stands for the rows as they were, so any change except one of the fields drops it.
    if (change != TDataChange::Fields) allRowsSelected_ = false;
    ScrollToCurrentRow();
    Notify(TControlChange::Data);
}

void TDBGrid::ClickTitle(int column) {
    if (column < 0 || column >= columns_.Count()) return;
    TField* field = columns_[column].Field();
    if (!field) return;
    // A first click on a title sorts ascending, a second on the same field descending, a third
    // ascending again; another field starts ascending.
    const bool descending = GridData::SortField(DataSource()) == field && !GridData::SortDescending(DataSource());
    // Sorting can come back through DataChanged, which clears the mark, so it is saved here and
    // set again afterwards. The same rows are there, only in another order.
    const bool allSelected = allRowsSelected_;
    GridData::SortBy(DataSource(), field, descending);
    SetAllRowsSelected(allSelected);
}

int TDBGrid::SortColumn() const {
    TField* sorted = GridData::SortField(DataSource());
    // When several columns show the sorted field, the first one is given; -1 means unsorted or
    // sorted by a field that no column shows.
    for (int i = 0; sorted && i < columns_.Count(); ++i)
        if (columns_[i].Field() == sorted) return i;
    return -1;
}

bool TDBGrid::SortDescending() const { return GridData::SortDescending(DataSource()); }

void TDBGrid::SetAllRowsSelected(bool selected) {
    // An empty grid cannot have all its rows selected.
    selected = selected && RowCount() > 0;
    if (selected == allRowsSelected_) return;
    allRowsSelected_ = selected;
    Notify(TControlChange::Data);
}

void TDBGrid::SelectAllRows() { SetAllRowsSelected(true); }

void TDBGrid::CopyToClipboard() const {
    const int current = CurrentRow();
    // Without a current row the clipboard keeps what it had.
    if (current < 0) return;
    const std::string text =
        allRowsSelected_ ? GridRowsAsTabText(*this, 0, RowCount() - 1) : GridRowsAsTabText(*this, current, current);
    Application->Backend().SetClipboardText(text);
}

void TDBGrid::Find() {
    if (RowCount() == 0) return;
    const std::optional<std::string> text =
        Application->Backend().AskText(std::string(TextOf(TDesktopText::GridFindCaption)),
                                       std::string(TextOf(TDesktopText::GridFindPrompt)), findText_);
    // Cancelling or entering nothing keeps the former search text, so FindNext can go on with it.
    if (!text || text->empty()) return;
    findText_ = *text;
    FindFrom(CurrentRow() + 1);
}

void TDBGrid::FindNext() {
    if (findText_.empty())
        Find();
    else
        FindFrom(CurrentRow() + 1);
}

void TDBGrid::FindFrom(int from) {
    if (RowCount() == 0) return;
    // The remainder turns the position after the last row into the first: with 10 rows and row 9
    // current, from is 10 and the search starts at 0. The check above keeps the divisor from being
    // zero.
    if (const std::optional<int> row = FindGridRow(*this, findText_, from % RowCount()))
        SetCurrentRow(*row);
    else
        MessageDlg(Message<TDesktopText::GridFindNone>(findText_), mtInformation, {mbOK}, 0);
}

// Builds the proposed name from the form's caption, then the grid's name, then a standard text.
// "Orders: 2024/25." with suffix csv becomes "Orders 202425.csv": the colon and slash are dropped,
// then the dot at the end.
std::string TDBGrid::ExportFileName(const char* suffix) const {
    const TForm* form = ParentForm();
    std::string name = form ? form->Caption() : std::string();
    std::erase_if(name, [](char c) {
        // Without the cast, bytes above 0x7F would be negative where char is signed and would be
        // dropped as control characters, spoiling names with accented letters.
        return static_cast<unsigned char>(c) < 0x20 ||
               std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
    });
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
    while (!name.empty() && (name.front() == ' ' || name.front() == '.')) name.erase(0, 1);
    if (name.empty()) name = Name().empty() ? std::string(TextOf(TDesktopText::GridExportName)) : Name();
    return name + "." + suffix;
}

void TDBGrid::ExportCsv() {
    Export({TDesktopText::GridExportCaption, TDesktopText::GridExportFilter, "csv"}, [this] {
        std::ostringstream csv;
        WriteGridCsv(*this, csv);
        return std::move(csv).str();
    });
}

void TDBGrid::ExportXlsx() {
    Export({TDesktopText::GridExportXlsxCaption, TDesktopText::GridExportXlsxFilter, "xlsx"}, [this] {
        const TForm* form = ParentForm();
        return XlsxBytes(GridSheet(*this), form ? form->Caption() : Name());
    });
}

// Runs the steps common to both formats. The contents come as a function so that they are built
// only after a path is chosen and replacing is confirmed, with the progress window already
// showing.
void TDBGrid::Export(const TExportForm& form, const std::function<std::string()>& contents) {
    TUserInterfaceBackend& backend = Application->Backend();
    const std::optional<std::string> path = backend.AskSaveFileName({.Title = std::string(TextOf(form.Caption)),
                                                                     .FileName = ExportFileName(form.Suffix),
                                                                     .Filter = std::string(TextOf(form.Filter)),
                                                                     .DefaultSuffix = form.Suffix});
    if (!path) return;
    if (std::filesystem::exists(*path) &&
        MessageDlg(Message<TDesktopText::GridExportReplace>(*path), mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
        return;
    constexpr int workingProgress = 0;  // the progress window's animation of any work
    backend.ShowProgress(ParentForm(), workingProgress,
                         Message<TDesktopText::GridExporting>(std::to_string(RowCount())));
    // Hides the progress window on every way out, also when building or saving throws.
    struct THideProgress {
        TUserInterfaceBackend& Backend;
        ~THideProgress() { Backend.HideProgress(); }
    } hide{backend};
    // The contents are complete before SaveFileWhole is entered, so a failure while building them
    // leaves an existing file untouched.
    SaveFileWhole(*path, contents());
}

void TDBGrid::ClickRow(int row) {
    // Needed even when the clicked row is already current, as the dataset then may not report a
    // change that would clear the mark.
    SetAllRowsSelected(false);
    SetCurrentRow(row);
}

void TDBGrid::ContextPopup(int row) {
    // With all rows selected the current row stays, so the menu acts on the whole selection. The
    // keyboard passes -1, which also keeps the current row.
    if (row >= 0 && row < RowCount() && !allRowsSelected_) SetCurrentRow(row);
    const bool rows = RowCount() > 0;
    auto item = [](TDesktopText caption, const char* shortCut, bool enabled) {
        return TMenuItem{std::string(TextOf(caption)), shortCut, enabled};
    };
    // Each item is paired with its action, so the index that PopupMenu returns finds both.
    std::vector<std::pair<TMenuItem, std::function<void()>>> menu = {
        {item(TDesktopText::GridMenuCopy, "Ctrl+C", rows), [this] { CopyToClipboard(); }},
        {item(TDesktopText::GridMenuSelectAll, "Ctrl+A", rows), [this] { SelectAllRows(); }},
        {item(TDesktopText::GridMenuFind, "Ctrl+F", rows), [this] { Find(); }},
        {item(TDesktopText::GridMenuFindNext, "F3", rows && !findText_.empty()), [this] { FindNext(); }},
        {item(TDesktopText::GridMenuExportCsv, "", rows), [this] { ExportCsv(); }},
        {item(TDesktopText::GridMenuExportXlsx, "", rows), [this] { ExportXlsx(); }},
    };
    // An added action without an Enabled test is available whenever there are rows. The stored
    // function refers to the element in menuActions_, so that list must not change until the
    // chosen action has run.
    for (const TGridMenuAction& action : menuActions_)
        menu.push_back({TMenuItem{action.Caption, action.ShortCut, action.Enabled ? action.Enabled(*this) : rows},
                        [this, &action] { action.Run(*this); }});
    std::vector<TMenuItem> items;
    for (const auto& [menuItem, run] : menu) items.push_back(menuItem);
    const std::optional<int> chosen = Application->Backend().PopupMenu(*this, items);
    if (chosen && *chosen >= 0 && *chosen < static_cast<int>(menu.size()) && items[*chosen].Enabled)
        menu[*chosen].second();
}

void TDBGrid::AddMenuAction(TGridMenuAction action) { menuActions_.push_back(std::move(action)); }

std::vector<int> TDBGrid::ChosenRows() const {
    if (RowCount() == 0) return {};
    if (!allRowsSelected_) return {CurrentRow()};
    std::vector<int> rows(RowCount());
    for (int row = 0; row < RowCount(); ++row) rows[row] = row;
    return rows;
}

bool TDBGrid::HandleRowsKey(std::uint16_t key, TShiftState shift) {
    // The comparison is exact: Ctrl+Shift+C is not a copy and goes on to the ordinary keys.
    const bool ctrl = shift == TShiftState{ssCtrl};
    if (ctrl && (key == 'C' || key == VK_INSERT))
        CopyToClipboard();
    else if (ctrl && key == 'A')
        SelectAllRows();
    else if (ctrl && key == 'F')
        Find();
    else if (shift.Empty() && key == VK_F3)
        FindNext();
    else if ((shift.Empty() && key == VK_APPS) || (shift == TShiftState{ssShift} && key == VK_F10))
        ContextPopup(-1);
    else
        return false;
    // The key counts as used even if its command found nothing to do, such as Ctrl+C in an empty
    // grid.
    return true;
}

// Sets key to 0 when the grid has used it; a plain return leaves it for the form. Row commands are
// tried first, then moves, whose targets may lie past the ends because the setters clamp them.
void TDBGrid::HandleKeyDown(std::uint16_t& key, TShiftState shift) {
    if (HandleRowsKey(key, shift)) {
        key = 0;
        return;
    }
    bool rowSelect = options_.Contains(dgRowSelect);
    // Home and End go to the first and last row with Ctrl or whole-row selection, otherwise to the
    // first and last column.
    bool byRow = rowSelect || shift.Contains(ssCtrl);
    switch (key) {
        case VK_UP: SetCurrentRow(CurrentRow() - 1); break;
        case VK_DOWN: SetCurrentRow(CurrentRow() + 1); break;
        case VK_PRIOR: SetCurrentRow(CurrentRow() - PageRows()); break;
        case VK_NEXT: SetCurrentRow(CurrentRow() + PageRows()); break;
        case VK_HOME: byRow ? SetCurrentRow(0) : SetSelectedIndex(0); break;
        case VK_END: byRow ? SetCurrentRow(RowCount() - 1) : SetSelectedIndex(columns_.Count() - 1); break;
        case VK_LEFT:
            if (rowSelect) return;
            SetSelectedIndex(selectedIndex_ - 1);
            break;
        case VK_RIGHT:
            if (rowSelect) return;
            SetSelectedIndex(selectedIndex_ + 1);
            break;
        case VK_TAB: {
            // Ctrl+Tab is the form's way out of a control that wants Tab.
            if (!options_.Contains(dgTabs) || shift.Contains(ssCtrl) || shift.Contains(ssAlt)) return;
            const int step = shift.Contains(ssShift) ? -1 : 1;
            if (rowSelect) {
                SetCurrentRow(CurrentRow() + step);  // stays on the first (last) row
                break;
            }
            int next = selectedIndex_ + step;
            // With 4 columns and index 3, Tab gives 4 and returns with the key unused, so the
            // focus can move on.
            if (next < 0 || next >= columns_.Count()) return;  // Tab leaves the grid
            SetSelectedIndex(next);
            break;
        }
        default: return;
    }
    key = 0;
}

const TClassInfo& TDBGrid::StaticClassInfo() {
    static const TClassInfo info = [] {
        TClassInfoBuilder<TDBGrid> b("TDBGrid", &TWinControl::StaticClassInfo());
        b.Creatable()
            .Reference("DataSource", &TDBGrid::SetDataSource)
            .Custom("Columns", ReadColumns)
            .Property("Options", &TDBGrid::SetOptions)
            .Property("BorderStyle", &TDBGrid::SetBorderStyle)
            .Property("ReadOnly", &TDBGrid::SetReadOnly)
            .Property("DefaultRowHeight", &TDBGrid::SetDefaultRowHeight);
        AddFontProperties(b, "TitleFont", static_cast<TFont& (TDBGrid::*)()>(&TDBGrid::TitleFont));
        return b.Build();
    }();
    return info;
}

// Registers the class during static initialization. The class info is a static inside a function,
// built at its first use, so the order in which source files are initialized does not matter to
// it.
static TClassRegistration registration(TDBGrid::StaticClassInfo());
