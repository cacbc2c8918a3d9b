#pragma once
// The closing rule of a state registration: manifestations close on a fixed
// day of every month (1-31); in a month without that day, on its last day.
#include "core/TDateTime.h"

namespace server {

constexpr int kMinClosingDay = 1, kMaxClosingDay = 31;

// Fails with EServerError naming closingDay when it is no day of a month.
void RequireClosingDay(int closingDay);

// The first closing by the rule on or after the date of day; a closingDay
// that is no day of a month fails as RequireClosingDay does.
TDateTime FirstClosingOnOrAfter(int closingDay, TDateTime day);
// The first closing by the rule strictly after the date of day.
TDateTime FirstClosingAfter(int closingDay, TDateTime day);

}  // namespace server
