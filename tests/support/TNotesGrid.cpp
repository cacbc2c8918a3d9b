/*
 * Joins fields, source and grid to one dataset, which Load then fills through a data packet of
 * generated rows.
 */
#include "TNotesGrid.h"

#include "PendingListPacket.h"

TNotesGrid::TNotesGrid() {
    Key->SetDisplayLabel("Chave de Acesso");
    Value->SetFieldName("VRNOTAFISC");
    Value->SetDisplayLabel("Valor");
    Value->SetDataSet(Notes);
    Source->SetDataSet(Notes);
    Grid->SetParent(Form.get());
    Grid->SetDataSource(Source);
}

// Key's member initializer calls this before the constructor body runs, so it may rely only on
// members declared before Key: Form and Notes.
TStringField& TNotesGrid::AddTextField(const char* name, int size) {
    auto* field = new TStringField(Form.get());
    field->SetFieldName(name);
    field->SetSize(size);
    field->SetDataSet(Notes);
    return *field;
}

void TNotesGrid::Load(int rows) {
    std::vector<TPendingRow> notes(static_cast<std::size_t>(rows));
    // Row 3, for example, becomes "chave 3" with value 4.5 and status "1".
    for (int row = 0; row < rows; ++row) {
        TPendingRow& note = notes[static_cast<std::size_t>(row)];
        note.Key = "chave " + std::to_string(row);
        note.Value = row * 1.5;
        note.Status = row % 2 ? "1" : "0";
    }
    Notes->SetData(PendingListPacket(notes));
}
