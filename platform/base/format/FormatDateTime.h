#pragma once
// Dates and times as text under regional settings.
//
// FormatDateTime patterns: d and dd the day, m and mm the month (the minute
// when it follows an hour), yy and yyyy the year, h and hh the hour, n and nn
// the minute, s and ss the second, z and zzz the millisecond, ampm the
// settings' AM/PM text (and am/pm, a/p those letters), which makes the hour
// run from 1 to 12; '/' and ':' write the date and time separators; text in
// '' or "" quotes and every other character are written as they are. Names
// of days and months (ddd, mmm and longer) are refused with EConvertError.
#include <string>
#include <string_view>

#include "core/TDateTime.h"
#include "format/TFormatSettings.h"

std::string FormatDateTime(std::string_view pattern, TDateTime value, const TFormatSettings& settings);
std::string FormatDateTime(std::string_view pattern, TDateTime value);

// The short date, then a space and the long time unless the time of day is
// exactly midnight: 18/12/2026 14:30:05, or 18/12/2026 alone.
std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings);
std::string DateTimeToStr(TDateTime value);

// A date and a moment (to the second) as Brazil writes them whatever the
// regional settings say, for what the server tells its users and the
// spreadsheet files: 18/12/2026 and 18/12/2026 14:30:05.
std::string BrazilianDate(TDateTime date);
std::string BrazilianMoment(TDateTime moment);
