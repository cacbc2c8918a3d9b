/*
 * Checks the separators and the date and time patterns of TFormatSettings, taken from the
 * Brazilian preset, from strftime-style formats and from system locales. A format or locale that
 * cannot be used gives std::nullopt and not an exception.
 */
#include "format/TFormatSettings.h"

#include <gtest/gtest.h>

TEST(TFormatSettings, BrazilianPreset) {
    const TFormatSettings s = TFormatSettings::Brazilian();
    EXPECT_EQ(s.ThousandSeparator, ".");
    EXPECT_EQ(s.DecimalSeparator, ",");
    EXPECT_EQ(s.ShortDateFormat, "dd/mm/yyyy");
    EXPECT_EQ(s.LongTimeFormat, "hh:nn:ss");
}

// Minutes become nn because mm already stands for the month, so %M and %m must not be mixed up.
// Letters between the fields are quoted, or the d of "de" would read as a day.
TEST(TFormatSettings, LocaleFormatsBecomePatterns) {
    const struct {
        const char* format;
        const char* pattern;
    } cases[] = {
        {"%d/%m/%Y", "dd/mm/yyyy"},   {"%m/%d/%y", "mm/dd/yy"},
        {"%d.%m.%Y", "dd.mm.yyyy"},   {"%F", "yyyy-mm-dd"},
        {"%H:%M:%S", "hh:nn:ss"},     {"%T", "hh:nn:ss"},
        {"%r", "hh:nn:ss ampm"},      {"%Y. %m. %d.", "yyyy. mm. dd."},
        {"%d de %m", "dd\" de \"mm"}, {"%Ey", "yy"},
    };
    for (const auto& c : cases) EXPECT_EQ(PatternFromLocaleFormat(c.format), c.pattern) << c.format;
    // One unsupported field rejects the whole format: %A %d gives nothing, although %d alone could
    // be converted.
    for (const char* unsupported : {"%A %d", "%d %b", "%Z", "%", ""})
        EXPECT_EQ(PatternFromLocaleFormat(unsupported), std::nullopt) << unsupported;
}

TEST(TFormatSettings, NeutralOrMissingLocalesGiveNothing) {
    EXPECT_EQ(TFormatSettings::FromLocale("C"), std::nullopt);
    EXPECT_EQ(TFormatSettings::FromLocale("POSIX"), std::nullopt);
    EXPECT_EQ(TFormatSettings::FromLocale("C.UTF-8"), std::nullopt);
    EXPECT_EQ(TFormatSettings::FromLocale("xx_NOWHERE.UTF-8"), std::nullopt);
}

TEST(TFormatSettings, ReadsAnInstalledLocale) {
    auto s = TFormatSettings::FromLocale("pt_BR.UTF-8");
    // Installed locales differ between machines. The skip also leaves the test, so the empty
    // optional is not dereferenced below.
    if (!s) GTEST_SKIP() << "pt_BR.UTF-8 is not installed";
    EXPECT_EQ(s->DecimalSeparator, ",");
    EXPECT_EQ(s->ThousandSeparator, ".");
    EXPECT_EQ(s->ShortDateFormat, "dd/mm/yyyy");
    EXPECT_EQ(s->LongTimeFormat, "hh:nn:ss");
}
