#include "core/Utf8.h"

#include <gtest/gtest.h>

TEST(Utf8, ValidityAndLengthCountCodePoints) {
    struct Case {
        std::string text;
        bool valid;
        std::size_t length;
    } cases[] = {
        {"", true, 0},
        {"Pendências de Manifestação", true, 26},
        {"a\xF0\x9F\x98\x80", true, 2},
        {"\xC3", false, 0},              // truncated
        {"\xC0\xAF", false, 0},          // overlong
        {"\xED\xA0\x80", false, 0},      // surrogate
        {"\xF4\x90\x80\x80", false, 0},  // above U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8::IsValid(c.text), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(Utf8::Length(c.text), c.length) << c.text;
        }
    }
    EXPECT_EQ(Utf8::FirstInvalidOffset("abcdefghij\xFF"), 10u);
}

TEST(Utf8, RoundTripsThroughCodePoints) {
    const std::string text = "Inscrição Estadual €";
    EXPECT_EQ(Utf8::FromUtf32(Utf8::ToUtf32(text)), text);
}
