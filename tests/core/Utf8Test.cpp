/*
 * Tests UTF-8 validation, length and conversion, first on chosen texts and then on a large set of
 * generated byte sequences. For the generated ones the expected answer comes from WellFormed, a
 * slow and plain validator written here, so the two implementations check each other.
 */
#include "core/Utf8.h"

#include <gtest/gtest.h>

// Length counts code points, not bytes: the Portuguese text has 29 bytes but 26 code points, and
// the letter with the emoji has 5 bytes but 2. For invalid texts the length is not checked.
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
    // Ten valid bytes take offsets 0 to 9, so the bad one is at 10.
    EXPECT_EQ(Utf8::FirstInvalidOffset("abcdefghij\xFF"), 10u);
}

TEST(Utf8, RoundTripsThroughCodePoints) {
    const std::string text = "Inscrição Estadual €";
    EXPECT_EQ(Utf8::FromUtf32(Utf8::ToUtf32(text)), text);
}

namespace {

// Well-formed UTF-8 as the Unicode standard tabulates it, byte range by
// byte range: the reference for the fast validator.
bool WellFormed(const std::string& s) {
    auto in = [](unsigned char b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; };
    std::size_t i = 0;
    while (i < s.size()) {
        // Reads past the end give 0, which is no continuation byte, so a sequence cut short cannot
        // match.
        const auto b = [&](std::size_t k) { return static_cast<unsigned char>(i + k < s.size() ? s[i + k] : 0); };
        // Stays 0 when no form fits. For the euro sign, E2 82 AC, the lead is in E1 to EC and both
        // other bytes are in 80 to BF, so n becomes 3.
        std::size_t n = 0;
        if (b(0) < 0x80)
            n = 1;
        else if (in(b(0), 0xC2, 0xDF) && i + 2 <= s.size() && in(b(1), 0x80, 0xBF))
            n = 2;
        else if (i + 3 <= s.size() && in(b(2), 0x80, 0xBF) &&
                 ((b(0) == 0xE0 && in(b(1), 0xA0, 0xBF)) || (in(b(0), 0xE1, 0xEC) && in(b(1), 0x80, 0xBF)) ||
                  (b(0) == 0xED && in(b(1), 0x80, 0x9F)) || (in(b(0), 0xEE, 0xEF) && in(b(1), 0x80, 0xBF))))
            n = 3;
        else if (i + 4 <= s.size() && in(b(2), 0x80, 0xBF) && in(b(3), 0x80, 0xBF) &&
                 ((b(0) == 0xF0 && in(b(1), 0x90, 0xBF)) || (in(b(0), 0xF1, 0xF3) && in(b(1), 0x80, 0xBF)) ||
                  (b(0) == 0xF4 && in(b(1), 0x80, 0x8F))))
            n = 4;
        if (n == 0) return false;
        i += n;
    }
    return true;
}

}  // namespace

// Every lead byte with every second byte and telling third and fourth
// bytes, at the start, inside and across the fast path's blocks.
TEST(Utf8, ValidationAgreesWithTheStandardEverywhereInALine) {
    // Mostly values at or beside the limits of the continuation ranges, where a wrong comparison
    // would show.
    const unsigned char tails[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC3, 0xE1, 0xF1, 0xFF};
    // With 31 letters in front, the four bytes take offsets 31 to 34 and so cross a 32-byte
    // boundary; with 7 they cross an 8-byte one.
    for (std::size_t lead : {0u, 7u, 31u, 40u}) {
        for (unsigned b0 = 0x80; b0 < 0x100; ++b0)
            for (unsigned b1 = 0; b1 < 0x100; ++b1)
                for (unsigned char b2 : tails)
                    for (unsigned char b3 : {0x80, 0xBF, 0x41}) {
                        // This keeps one of the 14 * 3 = 42 tail combinations.
                        if (b0 < 0xE0 && (b2 != 0x41 || b3 != 0x41)) continue;  // 2-byte leads: one tail is enough
                        std::string s(lead, 'a');
                        s += {static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2),
                              static_cast<char>(b3)};
                        // Text after the sequence makes the validator go on past it, so a wrong
                        // step length is noticed too.
                        s += std::string(5, 'z');
                        const bool expected = WellFormed(s);
                        ASSERT_EQ(Utf8::IsValid(s), expected)
                            << std::hex << b0 << " " << b1 << " " << +b2 << " " << +b3;
                        // The two functions must agree: an offset is reported exactly when the
                        // text is invalid. In the message above, the unary plus prints the bytes
                        // as numbers, not characters.
                        ASSERT_EQ(Utf8::FirstInvalidOffset(s).has_value(), !expected);
                    }
    }
}
