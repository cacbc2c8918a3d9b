#pragma once
// Packets shaped like the pending list and the filter table, and a fixture
// dataset with the fields the screen declares, for the dataset tests.
#include <vector>

#include "PendingListPacket.h"
#include "data/TClientDataSet.h"
#include "data/TDateTimeField.h"
#include "data/TFloatField.h"
#include "data/TStringField.h"

// Of company 01, "Empresa Um".
TDataPacket PendingPacket(const std::vector<TPendingRow>& rows);

// The eight fields of the pending list, as the screen's layout declares them.
struct TPendingDataSet {
    TPendingDataSet();
    TComponent Owner;
    TClientDataSet* DataSet;
    TStringField* Key;
    TStringField* Name;
    TDateTimeField* Issued;
    TStringField* Status;
    TStringField* Situation;
    TFloatField* Value;
    TStringField* CompanyCode;
    TStringField* CompanyName;
};
