#pragma once
// A form with a grid over notes of the pending list, as the grid tests of the
// platform and of the Qt renderer set it up: the notes' dataset with the
// access key (NRACESSONFE, "Chave de Acesso", 50 characters) and the value
// (VRNOTAFISC, "Valor"), a data source over it and the grid on the form,
// following the source. Each test adds its further fields, the grid's
// columns, bounds and options; the form owns everything.
#include <memory>

#include "dataset/TClientDataSet.h"
#include "dataset/TDataSource.h"
#include "dataset/TFloatField.h"
#include "dataset/TStringField.h"
#include "ui/TDBGrid.h"
#include "ui/TForm.h"

struct TNotesGrid {
    TNotesGrid();

    // A text field of the notes named name (a column of the pending list).
    TStringField& AddTextField(const char* name, int size);
    // Notes "chave 0", "chave 1", ... of value 1.5 times their row, status
    // "1" on odd rows and "0" on even ones, of company "01".
    void Load(int rows);

    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TClientDataSet* Notes = new TClientDataSet(Form.get());
    TStringField* Key = &AddTextField("NRACESSONFE", 50);
    TFloatField* Value = new TFloatField(Form.get());
    TDataSource* Source = new TDataSource(Form.get());
    TDBGrid* Grid = new TDBGrid(Form.get());
};
