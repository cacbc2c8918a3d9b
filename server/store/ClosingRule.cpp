/*
 * Finds the next monthly closing by trying the month of the given day and then, if that closing
 * has already passed, the month after it.
 */
#include "ClosingRule.h"

#include <algorithm>
#include <chrono>

namespace server {

namespace {

// The month's length caps the day: closing day 31 gives 29 in February 2024 and 30 in any April.
TDateTime ClosingInMonth(int closingDay, int year, int month) {
    using namespace std::chrono;
    const auto last =
        year_month_day_last{std::chrono::year{year}, month_day_last{std::chrono::month{static_cast<unsigned>(month)}}};
    const int lastDay = static_cast<int>(static_cast<unsigned>(last.day()));
    return TDateTime::EncodeDate(year, month, std::min(closingDay, lastDay));
}

}  // namespace

TDateTime FirstClosingOnOrAfter(int closingDay, TDateTime day) {
    const TDateTimeParts p = day.DatePart().Decode();
    const TDateTime thisMonth = ClosingInMonth(closingDay, p.Year, p.Month);
    if (thisMonth >= day.DatePart()) return thisMonth;
    return p.Month == 12 ? ClosingInMonth(closingDay, p.Year + 1, 1) : ClosingInMonth(closingDay, p.Year, p.Month + 1);
}

TDateTime FirstClosingAfter(int closingDay, TDateTime day) {
    // One day in milliseconds turns "strictly after" into "on or after the next day".
    const TDateTime next = TDateTime::FromUnixMilliseconds(day.DatePart().UnixMilliseconds() + 86'400'000);
    return FirstClosingOnOrAfter(closingDay, next);
}

}  // namespace server
