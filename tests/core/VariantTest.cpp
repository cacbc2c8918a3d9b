/*
 * Tests which conversions a Variant allows and which it refuses, what an error value does when it
 * is converted, and the limits of TDateTime. Refusals are expected as EConvertError, while an
 * error value must raise the text it carries.
 */
#include "core/Variant.h"

#include <gtest/gtest.h>

#include "core/Exceptions.h"

TEST(Variant, ConvertsOnlyWhatHasAClearMeaning) {
    EXPECT_TRUE(Variant(true).AsBoolean());
    EXPECT_TRUE(Variant("TRUE").AsBoolean());
    EXPECT_FALSE(Variant(0).AsBoolean());
    EXPECT_EQ(Variant("42").AsInteger(), 42);
    EXPECT_EQ(Variant(2.0).AsInteger(), 2);
    EXPECT_DOUBLE_EQ(Variant("1.5").AsDouble(), 1.5);
    EXPECT_EQ(Variant().AsString(), "");
    EXPECT_EQ(Variant(TDateTime::Encode({2026, 12, 18, 14, 30, 5})).AsString(), "2026-12-18 14:30:05");

    // For a boolean, the number 2, an empty text and an empty Variant are refused, not taken as
    // true or false.
    const Variant refused[] = {Variant("yes"), Variant(""), Variant(2), Variant()};
    for (const Variant& v : refused) EXPECT_THROW(v.AsBoolean(), EConvertError) << v.AsString();
    EXPECT_THROW(Variant("4x").AsInteger(), EConvertError);
    // 2.0 converts above because it is whole; 2.5 would lose its fraction.
    EXPECT_THROW(Variant(2.5).AsInteger(), EConvertError);
    EXPECT_THROW(Variant(1).AsDataPacket(), EConvertError);
    try {
        Variant("abc").AsBoolean();
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "O valor 'abc' (texto) não pode ser convertido em lógico.");
    }
}

TEST(Variant, ErrorValueRaisesTheServerTextOnAnyConversion) {
    const Variant failed = Variant::Error("Empresa 99 sem fechamento aberto");
    EXPECT_TRUE(failed.IsError());
    try {
        failed.AsBoolean();
        // The handler for EConvertError stands first, so a conversion error fails the test under
        // its own message and does not reach the comparison of texts.
        FAIL();
    } catch (const EConvertError&) {
        FAIL() << "must raise the server's text, not a conversion error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Empresa 99 sem fechamento aberto");
    }
}

TEST(TDateTime, EncodesDecodesAndKnowsMidnight) {
    // The last millisecond before 1970 lies just below zero in Unix time, where rounding towards
    // zero would give the wrong day.
    const TDateTime t = TDateTime::Encode({1969, 12, 31, 23, 59, 59, 999});
    const TDateTimeParts p = t.Decode();
    EXPECT_EQ(p.Year, 1969);
    EXPECT_EQ(p.Day, 31);
    EXPECT_EQ(p.Millisecond, 999);
    EXPECT_EQ(t.DatePart(), TDateTime::EncodeDate(1969, 12, 31));
    EXPECT_FALSE(t.IsMidnight());
    // 2024 is a leap year and 2025 is not, so the same day is valid in one and refused in the
    // other.
    EXPECT_TRUE(TDateTime::EncodeDate(2024, 2, 29).IsMidnight());
    EXPECT_THROW(TDateTime::EncodeDate(2025, 2, 29), EConvertError);
    EXPECT_THROW(TDateTime::Encode({2025, 1, 1, 24, 0, 0}), EConvertError);
}
