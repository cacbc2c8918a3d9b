#pragma once
// The filter table as rdmPendencias' getFiltroPendencia sends it: the
// companies and state registrations (IE) whose closing day it is.
#include <string>
#include <vector>

#include "core/TDataPacket.h"
#include "core/TDateTime.h"

struct TFilterRow {
    TDateTime Closing;        // DTFECHMANIF
    std::string CompanyCode;  // CDEMPRESA
    std::string CompanyName;  // NMEMPRESA
    std::string Ie;           // CDINSCESTA
};

TDataPacket FilterPacket(const std::vector<TFilterRow>& rows);
