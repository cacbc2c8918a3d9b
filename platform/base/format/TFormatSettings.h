#pragma once
// Regional settings: how numbers, dates and times are written. Separators
// are UTF-8 texts, since some regions use characters beyond ASCII.
#include <optional>
#include <string>
#include <string_view>

struct TFormatSettings {
    std::string ThousandSeparator = ".";
    std::string DecimalSeparator = ",";
    // What '/' and ':' stand for in date and time patterns.
    std::string DateSeparator = "/";
    std::string TimeSeparator = ":";
    std::string ShortDateFormat = "dd/mm/yyyy";
    std::string LongTimeFormat = "hh:nn:ss";
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";

    // Brazil's conventions: 1.234,56 and 18/12/2026 14:30:00.
    static TFormatSettings Brazilian();

    // The settings of a named locale of the C library ("pt_BR.UTF-8"), or
    // nullopt when it is not installed or is the neutral C/POSIX locale.
    static std::optional<TFormatSettings> FromLocale(std::string_view name);

    // The user's settings: numbers from LC_ALL, LC_NUMERIC or LANG, dates and
    // times from LC_ALL, LC_TIME or LANG, each category falling back to the
    // Brazilian settings when its locale is unset, neutral or not installed.
    static TFormatSettings FromUserLocale();
};

// The settings in use, from the user's locale until the program sets others.
// One instance per process, shared by the host and every loaded package.
TFormatSettings& FormatSettings();

// Our pattern for a C library date or time format ("%d/%m/%Y" gives
// "dd/mm/yyyy"), or nullopt when it uses a conversion we do not render
// (names of months or days, time zones, week numbers).
std::optional<std::string> PatternFromLocaleFormat(std::string_view format);
