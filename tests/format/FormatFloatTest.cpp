/*
 * Pins the text that FormatFloat and FloatToStr give for a double, mostly through tables of input
 * and expected text that one loop per test walks. The tests use one constant set of Brazilian
 * settings, except the one that changes separators on an object of its own. The loops stream the
 * input into the failure message, which tells a failing row from its neighbours.
 */
#include "format/FormatFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/Exceptions.h"

namespace {
const TFormatSettings br = TFormatSettings::Brazilian();
constexpr double inf = std::numeric_limits<double>::infinity();
}  // namespace

// The sign is decided after rounding: -0.001 becomes 0,00 with no minus, while -0.005 becomes
// -0,01. Halves go by the decimal text of the value and not by its binary form: 2.675 is stored
// slightly below 2.675, yet must give 2,68. A carry may add a group, as when 999.995 becomes
// 1.000,00.
TEST(FormatFloat, MoneyPatternUnderBrazilianSettings) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0,00"},
        {-0.0, "0,00"},
        {1234567.891, "1.234.567,89"},
        {-2.5, "-2,50"},
        {-0.001, "0,00"},
        {-0.005, "-0,01"},
        {0.004999, "0,00"},
        {0.5, "0,50"},
        {999.995, "1.000,00"},
        {123, "123,00"},
        {1000, "1.000,00"},
        {100000, "100.000,00"},
        {-1234.5, "-1.234,50"},
        // Halves as the value was written, away from zero.
        {2.675, "2,68"},
        {1.005, "1,01"},
        {0.125, "0,13"},
        {-0.125, "-0,13"},
        // Exact to the cent up to 1e15, where doubles still hold cents
        // (or, near 1e15, the eighths they hold).
        {1e15, "1.000.000.000.000.000,00"},
        {123456789012.34, "123.456.789.012,34"},
        {70368744177663.99, "70.368.744.177.663,99"},
        {999999999999999.875, "999.999.999.999.999,88"},
        {0.1 + 0.2, "0,30"},
        {1e20, "100.000.000.000.000.000.000,00"},
        {std::nan(""), "NaN"},
        {inf, "Infinity"},
        {-inf, "-Infinity"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFloat("#,##0.00", c.value, br), c.text) << c.value;
}

// The section is chosen by the rounded value: -0.001 rounds to zero and so takes the first
// section, not the one in parentheses, and 0.001 takes the third and prints zero. A # drops a zero
// that 0 would keep, so 0.25 under #.## starts with the separator. An empty pattern writes the
// digits without grouping.
TEST(FormatFloat, PlaceholdersSectionsAndLiterals) {
    const struct {
        const char* pattern;
        double value;
        const char* text;
    } cases[] = {
        {"0", 2.5, "3"},
        {"0.##", 2.5, "2,5"},
        {"0.##", 2, "2"},
        {"#.##", 0.25, ",25"},
        {"000", 7, "007"},
        {"0.000", -0.0004, "0,000"},
        {"R$ #,##0.00", 1500, "R$ 1.500,00"},
        {"#,##0.00 'un.'", 2, "2,00 un."},
        {"#,##0.00;(#,##0.00)", -3, "(3,00)"},
        {"#,##0.00;(#,##0.00)", -0.001, "0,00"},
        {"#,##0.00;-#,##0.00;zero", 0, "zero"},
        {"#,##0.00;;zero", 0.001, "zero"},
        {"", 1234.5, "1234,5"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.pattern, c.value, br), c.text) << c.pattern << " " << c.value;
}

// Refused are an exponent, a literal between digit placeholders, a quote left open and a fourth
// section.
TEST(FormatFloat, RefusesPatternsItCannotWrite) {
    for (const char* pattern : {"0.00E+00", "0-0", "'open", "0;0;0;0"})
        EXPECT_THROW(FormatFloat(pattern, 1, br), EConvertError) << pattern;
}

TEST(FormatFloat, FollowsTheSettingsSeparators) {
    TFormatSettings s;
    s.ThousandSeparator = "\u202F";  // narrow no-break space, several bytes
    s.DecimalSeparator = ".";
    EXPECT_EQ(FormatFloat("#,##0.00", 1234567.5, s), "1\u202F234\u202F567.50");
    // With no thousand separator the comma in the pattern has no effect, and the digits run
    // together.
    s.ThousandSeparator.clear();
    EXPECT_EQ(FormatFloat("#,##0.00", 1234567.5, s), "1234567.50");
}

// Fifteen digits hide binary noise, so 0.1 + 0.2 gives 0,3. They also set the upper limit of plain
// notation: 1e14 has fifteen digits and is written out, 1e15 would need sixteen and turns into
// 1E15.
TEST(FloatToStr, ShortestTextToFifteenDigits) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1234.5, "1234,5"},
        {0.1, "0,1"},
        {0.1 + 0.2, "0,3"},
        {-2, "-2"},
        {1e14, "100000000000000"},
        {1e15, "1E15"},
        {1.5e20, "1,5E20"},
        {0.00001, "0,00001"},
        {1e-7, "1E-7"},
        {std::nan(""), "NaN"},
        {-inf, "-Infinity"},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value, br), c.text) << c.value;
}
