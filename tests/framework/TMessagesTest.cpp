/*
 * Checks TMessages, a table of key|text lines: what a lookup returns, how a missing key is
 * reported and which lines are refused. ErrorOf gives the text of the error a call raises, and the
 * tests search it for the key, the table's name or the line.
 */
#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "core/Exceptions.h"
#include "framework/TMessages.h"

namespace {

// Only the first bar separates, so "A|x|y" gives "x|y". The text may be empty, the key may not.
TEST(TMessages, GivesTheTextAfterTheFirstBar) {
    TMessages table(nullptr);
    table.SetMessages({"SITU_0|Nota fiscal marcada como Ciência da Operação.", "A|x|y", "VAZIO|"});
    EXPECT_EQ(table.Msg("SITU_0"), "Nota fiscal marcada como Ciência da Operação.");
    EXPECT_EQ(table.Msg("A"), "x|y");
    EXPECT_EQ(table.Msg("VAZIO"), "");
    EXPECT_EQ(table.Messages().size(), 3u);
}

// Keys are case-sensitive: the table holds SITU_0, and situ_0 is not found.
TEST(TMessages, AMissingKeyRaisesAnErrorNamingIt) {
    TMessages table(nullptr);
    table.SetName("msgPadrao");
    table.SetMessages({"SITU_0|x"});
    const std::string error = ErrorOf([&] { table.Msg("situ_0"); });
    EXPECT_NE(error.find("'situ_0'"), std::string::npos) << error;
    EXPECT_NE(error.find("msgPadrao"), std::string::npos) << error;
    EXPECT_FALSE(table.HasMsg("SITU_1"));
}

// Refused are a line without a bar, an empty key and a repeated key. Nothing is replaced unless
// the whole list is valid, so the good "A|a" before a bad line is not kept either.
TEST(TMessages, RefusesMalformedLinesNamingThemAndKeepsWhatItHeld) {
    struct {
        std::vector<std::string> lines;
        const char* named;
    } cases[] = {
        {{"A|a", "sem barra"}, "linha 2 ('sem barra')"},
        {{"|texto"}, "linha 1 ('|texto')"},
        {{"A|a", "B|b", "A|outra"}, "linha 3 ('A|outra')"},
    };
    for (const auto& c : cases) {
        TMessages table(nullptr);
        table.SetMessages({"OLD|old"});
        const std::string error = ErrorOf([&] { table.SetMessages(c.lines); });
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        EXPECT_EQ(table.Msg("OLD"), "old");
        EXPECT_EQ(table.Messages(), std::vector<std::string>{"OLD|old"});
    }
}

}  // namespace
