#pragma once
// A fixture dataset with the fields the screen declares for the pending list,
// for the dataset tests.
#include "data/TClientDataSet.h"
#include "data/TDateTimeField.h"
#include "data/TFloatField.h"
#include "data/TStringField.h"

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
