/*
 * Pins down the text that date-time values turn into: with settings passed in, in the fixed
 * Brazilian form, and through free patterns. The first and last tests hand their settings over as
 * arguments, while the middle one overwrites the process-wide settings and so has to save and
 * restore them around its checks.
 */
#include "format/FormatDateTime.h"

#include <gtest/gtest.h>

#include "core/Exceptions.h"

namespace {
const TFormatSettings br = TFormatSettings::Brazilian();
}

TEST(DateTimeToStr, DateAloneAtMidnightDateAndTimeOtherwise) {
    EXPECT_EQ(DateTimeToStr(TDateTime::EncodeDate(2026, 12, 18), br), "18/12/2026");
    EXPECT_EQ(DateTimeToStr(TDateTime::Encode({2026, 1, 5, 14, 30, 5}), br), "05/01/2026 14:30:05");
    // One millisecond past midnight is no longer midnight.
    EXPECT_EQ(DateTimeToStr(TDateTime::Encode({2026, 1, 5, 0, 0, 0, 1}), br), "05/01/2026 00:00:00");
    EXPECT_EQ(DateTimeToStr(TDateTime::EncodeDate(1, 1, 1), br), "01/01/0001");
}

TEST(BrazilianDate, KeepsBrazilsFormWhateverTheRegionalSettingsSay) {
    const TFormatSettings saved = FormatSettings();
    FormatSettings().ShortDateFormat = "mm/dd/yyyy";
    FormatSettings().DateSeparator = "-";
    FormatSettings().TimeSeparator = ".";
    EXPECT_EQ(BrazilianDate(TDateTime::Encode({2026, 1, 5, 14, 30, 5})), "05/01/2026");
    EXPECT_EQ(BrazilianMoment(TDateTime::Encode({2026, 1, 5, 14, 30, 5})), "05/01/2026 14:30:05");
    EXPECT_EQ(BrazilianMoment(TDateTime::EncodeDate(2026, 12, 18)), "18/12/2026 00:00:00");
    // FormatSettings() hands out one shared object, so without this the changed separators would
    // outlive the test.
    FormatSettings() = saved;
}

TEST(FormatDateTime, PatternsFollowTheSettings) {
    const TDateTime t = TDateTime::Encode({2026, 3, 7, 9, 5, 4, 21});
    const TDateTime evening = TDateTime::Encode({2026, 3, 7, 21, 0, 0});
    TFormatSettings us = br;
    // Only the separators differ from the Brazilian settings. The slash and colon of a pattern are
    // replaced by them, so "dd/mm/yyyy" gives 07-03-2026, while the dashes of "yyyy-mm-dd" are
    // literal text.
    us.DateSeparator = "-";
    us.TimeSeparator = ".";
    const struct {
        const char* pattern;
        TDateTime value;
        // Held by reference, so both settings objects must outlive the table.
        const TFormatSettings& settings;
        const char* text;
    } cases[] = {
        {"d/m/yy", t, br, "7/3/26"},
        {"dd/mm/yyyy", t, us, "07-03-2026"},
        {"hh:nn:ss.zzz", t, us, "09.05.04.021"},
        {"h:mm", t, br, "9:05"},  // m after an hour is the minute
        {"hh:nn ampm", evening, br, "09:00 PM"},
        {"h a/p", t, br, "9 a"},
        {"hh:nn am/pm", TDateTime::EncodeDate(2026, 3, 7), br, "12:00 am"},
        {"'dia' dd \"de\" mm", t, br, "dia 07 de 03"},
        {"yyyy-mm-dd", t, br, "2026-03-07"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.pattern, c.value, c.settings), c.text) << c.pattern;
    // Four d's, three m's and a quote left open raise an error instead of giving partial text.
    EXPECT_THROW(FormatDateTime("dddd", t, br), EConvertError);
    EXPECT_THROW(FormatDateTime("mmm", t, br), EConvertError);
    EXPECT_THROW(FormatDateTime("'open", t, br), EConvertError);
}
