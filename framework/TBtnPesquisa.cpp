/*
 * Lets the user pick a row of a table and makes it the table's current record. Click asks
 * OnBeforePesq, checks the table, builds a request with PickRequest, waits for the backend's
 * picker and then moves the record. InitialRow uses the associated edit box only to choose where
 * the picker starts. Both linked components are watched through free notifications, so a destroyed
 * one becomes nullptr before a later click could use it.
 */
#include "TBtnPesquisa.h"

#include "GlyphLayout.h"
#include "SearchGlyph.h"
#include "component/TClassInfoBuilder.h"
#include "dataset/TClientDataSet.h"
#include "dataset/TDataSource.h"
#include "dataset/TField.h"
#include "ui/Dialogs.h"
#include "ui/TApplication.h"
#include "ui/TMaskEdit.h"

namespace {

// Strips spaces only, not tabs; a text of spaces alone gives an empty view. The result points into
// text, which must outlive it. For " 12 " first is 1 and the last non-blank is at 2, so two
// characters remain.
std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<TField*> VisibleFields(const TClientDataSet& table) {
    std::vector<TField*> fields;
    for (int i = 0; i < table.FieldCount(); ++i)
        if (table.Fields(i)->Visible()) fields.push_back(table.Fields(i));
    return fields;
}

}  // namespace

TBtnPesquisa::TBtnPesquisa(TComponent* owner) : TSpeedButton(owner) {
    SetGlyph(GlyphFromLines(SearchGlyphLines()));
    // The search picture holds two images side by side, normal and disabled.
    SetNumGlyphs(2);
}

void TBtnPesquisa::SetAssociate(TMaskEdit* associate) { Watch(associate_, associate); }

void TBtnPesquisa::SetDataSource(TDataSource* dataSource) { Watch(dataSource_, dataSource); }

template <class T>
void TBtnPesquisa::Watch(T*& reference, T* target) {
    if (reference == target) return;
    // The old target must be released before reference is overwritten, which loses the pointer to
    // it.
    RemoveFreeNotification(reference);
    reference = target;
    FreeNotification(target);
}

void TBtnPesquisa::Notification(TComponent* component, TOperation operation) {
    TSpeedButton::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == associate_) associate_ = nullptr;
    if (component == dataSource_) dataSource_ = nullptr;
}

void TBtnPesquisa::Click() {
    bool proceed = true;
    // Runs before the table is looked up, so the handler may still open or fill it, or set another
    // data source.
    if (OnBeforePesq) OnBeforePesq(this, proceed);
    if (!proceed) return;

    TClientDataSet* table = dataSource_ ? dataSource_->DataSet() : nullptr;
    if (!table || !table->Active() || table->IsEmpty()) {
        MessageDlg(emptyError_, mtInformation, {mbOK}, 0);
        return;
    }

    const std::vector<TField*> columns = VisibleFields(*table);
    std::optional<int> picked = Application->Backend().PickRow(PickRequest(*table, columns));
    if (!picked) return;
    // The picker counts rows from 0 and the table counts records from 1: row 4 is record 5. The
    // move comes before OnAfterPesq so that its handler reads the picked record.
    table->SetRecNo(*picked + 1);
    if (OnAfterPesq) OnAfterPesq(this);
}

TPickRowRequest TBtnPesquisa::PickRequest(const TClientDataSet& table, const std::vector<TField*>& columns) const {
    TPickRowRequest request;
    request.Title = title_;
    for (TField* field : columns) request.ColumnCaptions.push_back(field->DisplayLabel());
    request.RowCount = table.RecordCount();
    // The picker asks for the texts while it is open, so columns outlives it.
    request.CellText = [&columns](int row, int column) {
        return columns[static_cast<std::size_t>(column)]->DisplayTextAt(row);
    };
    request.InitialRow = InitialRow();
    return request;
}

// Needs a data source with a table, which Click has checked before it builds the request. Every
// fallback is the current record, as a row counted from 0.
int TBtnPesquisa::InitialRow() const {
    TClientDataSet* table = dataSource_->DataSet();
    const int current = table->RecNo() - 1;
    if (!associate_) return current;
    TField* code = table->FindField(fieldCodigo_);
    if (!code) return current;
    // A named copy, because wanted is a view into it throughout the loop.
    const std::string text = associate_->Text();
    const std::string_view wanted = TrimBlanks(text);
    // Without this, a blank edit box would match the first row whose code is blank.
    if (wanted.empty()) return current;
    // Compares text, not numbers: "12" does not match "012". Of several equal codes the first row
    // wins.
    for (int row = 0; row < table->RecordCount(); ++row)
        if (TrimBlanks(code->AsStringAt(row)) == wanted) return row;
    return current;
}

const TClassInfo& TBtnPesquisa::StaticClassInfo() {
    static const TClassInfo info = [] {
        TClassInfoBuilder<TBtnPesquisa> b("TBtnPesquisa", &TSpeedButton::StaticClassInfo());
        b.Creatable();
        b.Reference("Associate", &TBtnPesquisa::SetAssociate);
        b.Property("Title", &TBtnPesquisa::SetTitle);
        b.Reference("DataSource", &TBtnPesquisa::SetDataSource);
        b.Property("FieldCodigo", &TBtnPesquisa::SetFieldCodigo);
        b.Property("EmptyError", &TBtnPesquisa::SetEmptyError);
        b.Event("OnBeforePesq", &TBtnPesquisa::OnBeforePesq);
        b.Event("OnAfterPesq", &TBtnPesquisa::OnAfterPesq);
        // Lets a layout draw another picture than the one the constructor sets.
        b.Custom("Glyph", GlyphProperty());
        return b.Build();
    }();
    return info;
}

static TClassRegistration registration(TBtnPesquisa::StaticClassInfo());
