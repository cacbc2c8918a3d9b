/*
 * Builds a closed dataset whose eight fields join it in the order in which the tests later look
 * them up by index.
 */
#include "PendingDataSet.h"

#include <type_traits>

namespace {
template <class F>
F* AddField(TComponent& owner, TClientDataSet* dataSet, const char* name, int size = 0) {
    auto* field = new F(&owner);
    field->SetName(std::string("cdsPendencias") + name);
    field->SetDataSet(dataSet);
    field->SetFieldName(name);
    // Only string fields take a size; for the other types the argument is ignored and its default
    // of 0 does no harm.
    if constexpr (std::is_same_v<F, TStringField>) field->SetSize(size);
    return field;
}
}  // namespace

// Owner is declared before DataSet, so it is already constructed when the dataset receives its
// address.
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
