/*
 * Finds a closing date by building the one in the given day's month and moving on a month when
 * that has already passed. The strict search is the inclusive one started a day later, so both
 * share the check of the closing day and the shortening to a month's last day.
 */
#include "ClosingRule.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "contract/EServerError.h"

namespace server {

namespace {

TDateTime ClosingInMonth(int closingDay, int year, int month) {
    using namespace std::chrono;
    const auto last =
        year_month_day_last{std::chrono::year{year}, month_day_last{std::chrono::month{static_cast<unsigned>(month)}}};
    const int lastDay = static_cast<int>(static_cast<unsigned>(last.day()));
    // Closing day 31 gives 28 February in 2025 and 29 February in 2024.
    return TDateTime::EncodeDate(year, month, std::min(closingDay, lastDay));
}

}  // namespace

void RequireClosingDay(int closingDay) {
    if (closingDay < kMinClosingDay || closingDay > kMaxClosingDay)
        throw EServerError("o dia de fechamento " + std::to_string(closingDay) + " não é um dia do mês (1 a 31)");
}

TDateTime FirstClosingOnOrAfter(int closingDay, TDateTime day) {
    RequireClosingDay(closingDay);
    const TDateTimeParts p = day.DatePart().Decode();
    const TDateTime thisMonth = ClosingInMonth(closingDay, p.Year, p.Month);
    if (thisMonth >= day.DatePart()) return thisMonth;
    // With closing day 10, 15 December 2025 gives 10 January 2026.
    return p.Month == 12 ? ClosingInMonth(closingDay, p.Year + 1, 1) : ClosingInMonth(closingDay, p.Year, p.Month + 1);
}

TDateTime FirstClosingAfter(int closingDay, TDateTime day) {
    const TDateTime next = TDateTime::FromUnixMilliseconds(day.DatePart().UnixMilliseconds() + 86'400'000);
    return FirstClosingOnOrAfter(closingDay, next);
}

}  // namespace server
