/*
 * Provides data for the dataset tests: packets of pending rows, written by column index in the
 * order of PendingListColumns, and a dataset whose fields can show them. The writer's indexes must
 * follow any change to those columns.
 */
#include "PendingPackets.h"

#include "PacketColumns.h"
#include "data/TDataPacketWriter.h"

// An empty list gives a packet with the columns and no rows.
TDataPacket PendingPacket(const std::vector<TPendingRow>& rows) {
    TDataPacketWriter w(PendingListColumns());
    for (const TPendingRow& r : rows) {
        w.AppendRow();
        w.SetString(0, r.Key);
        w.SetString(1, r.Name);
        w.SetDateTime(2, r.Issued);
        w.SetString(3, r.Status);
        w.SetString(4, r.Situation);
        // A row without a value leaves the column unset, and so null.
        if (r.Value) w.SetFloat(5, *r.Value);
        // Company code and name are the same in every row, so tests cannot vary them through
        // TPendingRow.
        w.SetString(6, "01");
        w.SetString(7, "Empresa Um");
    }
    return w.Finish();
}

namespace {
// The component name is the dataset's name followed by the field's, as in cdsPendenciasCDEMPRESA,
// which keeps the names distinct under one owner.
template <class F>
F* AddField(TComponent& owner, TClientDataSet* dataSet, const char* name, int size = 0) {
    auto* field = new F(&owner);
    field->SetName(std::string("cdsPendencias") + name);
    field->SetDataSet(dataSet);
    field->SetFieldName(name);
    if constexpr (std::is_same_v<F, TStringField>) field->SetSize(size);
    return field;
}
}  // namespace

// The fields belong to Owner and are valid only as long as this object.
TPendingDataSet::TPendingDataSet() : Owner(nullptr), DataSet(new TClientDataSet(&Owner)) {
    DataSet->SetName("cdsPendencias");
    Key = AddField<TStringField>(Owner, DataSet, "NRACESSONFE", 50);
    Name = AddField<TStringField>(Owner, DataSet, "NMRAZSOCEMIT", 250);
    Issued = AddField<TDateTimeField>(Owner, DataSet, "DTEMISSAO");
    Status = AddField<TStringField>(Owner, DataSet, "IDSTATUSMANIF", 1);
    Situation = AddField<TStringField>(Owner, DataSet, "IDSITUACAO", 1);
    Situation->SetFixedChar(true);
    Value = AddField<TFloatField>(Owner, DataSet, "VRNOTAFISC");
    CompanyCode = AddField<TStringField>(Owner, DataSet, "CDEMPRESA", 2);
    CompanyName = AddField<TStringField>(Owner, DataSet, "NMEMPRESA", 40);
}
