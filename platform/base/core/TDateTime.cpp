/*
 * Converts between calendar fields and a single count of wall-clock milliseconds since 1970.
 * Encode checks the fields and builds the count; Decode and the day functions split it again with
 * a division that rounds down, so that moments before 1970 fall on the right day.
 */
#include "TDateTime.h"

#include <chrono>
#include <string>

#include "Exceptions.h"
#include "PlatformMessages.h"

namespace {
constexpr std::int64_t kMsPerDay = 86'400'000;

// Plain division rounds toward zero: -1 / 86400000 is 0, but the day before 1970 is day -1. One is
// subtracted when there is a remainder and the signs differ.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
}  // namespace

TDateTime TDateTime::Encode(const TDateTimeParts& p) {
    using namespace std::chrono;
    const year_month_day ymd{year{p.Year}, month{static_cast<unsigned>(p.Month)}, day{static_cast<unsigned>(p.Day)}};
    const bool timeOk = p.Hour >= 0 && p.Hour < 24 && p.Minute >= 0 && p.Minute < 60 && p.Second >= 0 &&
                        p.Second < 60 && p.Millisecond >= 0 && p.Millisecond < 1000;
    // ok() knows month lengths and leap years, so 29/2/2023 fails. The year is tested on the int
    // itself because chrono's year holds a narrower range.
    if (!ymd.ok() || !timeOk || p.Year < 1 || p.Year > 9999)
        throw EConvertError(Message<TPlatformText::InvalidDateTime>(
            std::to_string(p.Day) + "/" + std::to_string(p.Month) + "/" + std::to_string(p.Year) + " " +
            std::to_string(p.Hour) + ":" + std::to_string(p.Minute) + ":" + std::to_string(p.Second) + "." +
            std::to_string(p.Millisecond)));
    const std::int64_t days = sys_days{ymd}.time_since_epoch().count();
    return TDateTime(days * kMsPerDay + ((p.Hour * 60 + p.Minute) * 60 + p.Second) * 1000LL + p.Millisecond);
}

TDateTime TDateTime::EncodeDate(int year, int month, int day) { return Encode({year, month, day}); }

TDateTimeParts TDateTime::Decode() const {
    using namespace std::chrono;
    // For ms_ = -1, days is -1 and rest 86399999, which gives 1969-12-31 23:59:59.999; rest is
    // never negative.
    const std::int64_t days = FloorDiv(ms_, kMsPerDay);
    std::int64_t rest = ms_ - days * kMsPerDay;
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    TDateTimeParts p;
    p.Year = static_cast<int>(ymd.year());
    p.Month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    p.Day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    p.Millisecond = static_cast<int>(rest % 1000);
    rest /= 1000;
    p.Second = static_cast<int>(rest % 60);
    rest /= 60;
    p.Minute = static_cast<int>(rest % 60);
    p.Hour = static_cast<int>(rest / 60);
    return p;
}

TDateTime TDateTime::DatePart() const { return TDateTime(FloorDiv(ms_, kMsPerDay) * kMsPerDay); }

TDateTime TDateTime::AddDays(std::int64_t days) const { return TDateTime(ms_ + days * kMsPerDay); }

// Counts changes of date, not spans of 24 hours: from 23:59 to 00:01 the next day is 1.
std::int64_t TDateTime::DaysSince(TDateTime since) const { return (DatePart().ms_ - since.DatePart().ms_) / kMsPerDay; }

bool TDateTime::IsMidnight() const { return ms_ == DatePart().ms_; }
