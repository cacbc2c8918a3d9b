#pragma once
// Packets shaped like the pending list and the filter table, and a fixture
// dataset with the fields the screen declares, for the dataset tests.
#include <optional>
#include <string>
#include <vector>

#include "core/TDataPacket.h"
#include "core/TDateTime.h"
#include "data/TClientDataSet.h"
#include "data/TDateTimeField.h"
#include "data/TFloatField.h"
#include "data/TStringField.h"

struct TPendingRow {
    std::string Key;   // NRACESSONFE
    std::string Name;  // NMRAZSOCEMIT
    TDateTime Issued;
    std::string Status;     // IDSTATUSMANIF
    std::string Situation;  // IDSITUACAO
    std::optional<double> Value;
};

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
