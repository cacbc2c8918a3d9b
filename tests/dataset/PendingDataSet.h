#pragma once
// A fixture dataset with the fields the screen declares for the pending list,
// for the dataset tests.
#include "dataset/TClientDataSet.h"
#include "dataset/TDateTimeField.h"
#include "dataset/TFloatField.h"
#include "dataset/TStringField.h"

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
