#pragma once
// The search button beside an edit box: offers the rows of a table to pick
// one, and moves the table's current row to the row picked. It never takes
// the focus.
//
// A click:
// 1. runs OnBeforePesq with its flag true. The flag means "go on with the
//    search": a handler that sets it false cancels the search, and nothing
//    else happens;
// 2. with a table that has no rows (or none at all), shows EmptyError in an
//    information dialog and changes nothing;
// 3. otherwise offers the table's rows through the backend's picker under
//    Title, the visible fields as columns (captions: their display labels,
//    texts: their display texts), starting at the row whose FieldCodigo
//    equals the Associate's text (both without blanks at the ends), or at
//    the current row when none does;
// 4. the user picks a row: the table's current row moves to it, then
//    OnAfterPesq runs. A cancelled picker changes nothing and runs no
//    OnAfterPesq.
// The focus does not move.
#include <functional>
#include <string>
#include <vector>

#include "ui/TSpeedButton.h"
#include "ui/TUserInterfaceBackend.h"

class TClientDataSet;
class TDataSource;
class TField;
class TMaskEdit;
class TObject;

using TBeforePesqEvent = std::function<void(TObject* sender, bool& proceed)>;

class TBtnPesquisa : public TSpeedButton {
    PM_DECLARE_CLASSINFO
public:
    explicit TBtnPesquisa(TComponent* owner);

    // The edit box whose text selects the row the picker starts at.
    TMaskEdit* Associate() const { return associate_; }
    void SetAssociate(TMaskEdit* associate);
    // The picker's title.
    const std::string& Title() const { return title_; }
    void SetTitle(std::string title) { title_ = std::move(title); }
    // The table searched.
    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* dataSource);
    // The name of the table's field that holds the code the Associate shows.
    const std::string& FieldCodigo() const { return fieldCodigo_; }
    void SetFieldCodigo(std::string fieldName) { fieldCodigo_ = std::move(fieldName); }
    // Shown when the table has no rows.
    const std::string& EmptyError() const { return emptyError_; }
    void SetEmptyError(std::string text) { emptyError_ = std::move(text); }

    // The search described above.
    void Click() override;

    TBeforePesqEvent OnBeforePesq;
    TNotifyEvent OnAfterPesq;

protected:
    // Forgets the edit box or data source when it is destroyed.
    void Notification(TComponent* component, TOperation operation) override;

private:
    TPickRowRequest PickRequest(const TClientDataSet& table, const std::vector<TField*>& columns) const;
    int InitialRow() const;
    // Points reference at target, watching target's destruction instead.
    template <class T>
    void Watch(T*& reference, T* target);

    TMaskEdit* associate_ = nullptr;
    std::string title_;
    TDataSource* dataSource_ = nullptr;
    std::string fieldCodigo_;
    std::string emptyError_;
};
