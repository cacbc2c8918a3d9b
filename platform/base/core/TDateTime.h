#pragma once
// A calendar date and time of day, as the users' wall clock reads it
// (no time zone), to the millisecond.
#include <compare>
#include <cstdint>

struct TDateTimeParts {
    int Year = 1970, Month = 1, Day = 1;
    int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

class TDateTime {
public:
    constexpr TDateTime() = default;

    // Fails with EConvertError for a date or time that does not exist.
    static TDateTime Encode(const TDateTimeParts& parts);
    static TDateTime EncodeDate(int year, int month, int day);
    static constexpr TDateTime FromUnixMilliseconds(std::int64_t ms) { return TDateTime(ms); }

    TDateTimeParts Decode() const;
    TDateTime DatePart() const;
    // The same time of day days later (earlier for a negative count); days
    // on the wall clock are all of 24 hours.
    TDateTime AddDays(std::int64_t days) const;
    // Whole days from since's date to this one's date.
    std::int64_t DaysSince(TDateTime since) const;
    bool IsMidnight() const;  // the time of day is exactly 00:00:00.000
    constexpr std::int64_t UnixMilliseconds() const { return ms_; }

    constexpr auto operator<=>(const TDateTime&) const = default;

private:
    constexpr explicit TDateTime(std::int64_t ms) : ms_(ms) {}
    std::int64_t ms_ = 0;  // since 1970-01-01 00:00, wall clock
};
