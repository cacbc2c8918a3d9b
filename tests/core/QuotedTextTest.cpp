#include "core/QuotedText.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

TEST(QuotedText, EscapesWhatCouldForgeALineAndShowsTheRestAsItIs) {
    const std::string eighty(80, 'a');
    // 80 characters of two bytes each: the cut counts characters.
    std::string accents;
    for (int i = 0; i < 80; ++i) accents += "ç";
    const struct {
        std::string text;
        char quote;
        std::string shown;
    } cases[] = {
        {"", '\'', "''"},
        {"Razão Social Ltda", '\'', "'Razão Social Ltda'"},
        {"a\nb\rc\td", '"', "\"a\\x0Ab\\x0Dc\\x09d\""},
        {"ana\n2026-01-01 auditoria: forjada", '\'', "'ana\\x0A2026-01-01 auditoria: forjada'"},
        {"bia\0ana"s, '\'', "'bia\\x00ana'"},
        {"\x1B[2Jlimpa", '"', "\"\\x1B[2Jlimpa\""},
        {"del\x7F c1\xC2\x85", '\'', "'del\\x7F c1\\x85'"},
        // Quotes are shown as quotes; a backslash as an escape, so that a
        // text cannot pass a \x0A of its own for an escaped line break.
        {"D'Ávila \"Filho\"", '\'', "'D'Ávila \"Filho\"'"},
        {"C:\\x0A", '"', "\"C:\\x5Cx0A\""},
        // Bytes that are not UTF-8: a lone continuation, a truncated
        // sequence, an overlong slash, a surrogate.
        {"a\x80z", '\'', "'a\\x80z'"},
        {"fim\xC3", '\'', "'fim\\xC3'"},
        {"\xC0\xAF", '\'', "'\\xC0\\xAF'"},
        {"\xED\xA0\x80", '\'', "'\\xED\\xA0\\x80'"},
        {"\xEF\xBF\xBD", '\'', "'\xEF\xBF\xBD'"},  // a real U+FFFD stays
        {"abc\xE2\x80\xAE"
         "fdp.exe",
         '"', "\"abc\\u202Efdp.exe\""},
        {"linha\xE2\x80\xA8outra", '\'', "'linha\\u2028outra'"},
        {"😀€", '\'', "'😀€'"},
        {eighty, '\'', "'" + eighty + "'"},
        {eighty + "b", '\'', "'" + eighty + "...'"},
        {accents + "ç", '"', "\"" + accents + "...\""},
        {std::string(79, 'a') + "\n\n", '\'', "'" + std::string(79, 'a') + "\\x0A...'"},
    };
    for (const auto& c : cases) EXPECT_EQ(QuotedText(c.text, c.quote), c.shown) << c.text;
}

TEST(QuotedText, EscapedTextHasTheSameEscapesWithoutQuotesOrCut) {
    const std::string long_(100, 'a');
    EXPECT_EQ(EscapedText("Um\n\x1B[2J \"Filho\" D'Ávila \xE2\x80\xAE"), "Um\\x0A\\x1B[2J \"Filho\" D'Ávila \\u202E");
    EXPECT_EQ(EscapedText(long_ + "\t"), long_ + "\\x09");
    EXPECT_EQ(EscapedText(""), "");
}
