#pragma once
// A demo database: three companies with two IEs each, all closing today,
// each company with its own limit for manifestations (one close enough for
// some notes to be near it), notes awaiting conclusion with a realistic spread of statuses, situations,
// values (some absent) and issue dates, and one operator with both rights.
#include <string>

#include "core/TDateTime.h"

namespace server {

class TStore;

struct TDemoSummary {
    int Companies = 0, StateRegistrations = 0, Notes = 0;
};

// Fails with EServerError when the store already holds companies or the
// operator exists (or the login is no valid login): worth asking before
// the operator's password is asked for.
void CheckDemoPossible(TStore& store, const std::string& login);

// Checks as above first. Every run gives the same notes, but for their
// dates, which follow today.
TDemoSummary SeedDemo(TStore& store, TDateTime now, const std::string& login, const std::string& password);

}  // namespace server
