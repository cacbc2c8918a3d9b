/*
 * Checks how GlyphFromLines turns a text picture into a bitmap, which pictures it refuses, and
 * that the search button carries the picture from SearchGlyphLines. A picture is a list of lines:
 * first palette entries such as o=808000, then rows of pixels with one palette character for each
 * pixel.
 */
#include <gtest/gtest.h>

#include "core/Exceptions.h"
#include "framework/GlyphLayout.h"
#include "framework/SearchGlyph.h"
#include "framework/TBtnPesquisa.h"
#include "framework/TButtonFlat.h"

namespace {

TEST(GlyphLayout, DrawsThePixelsOfThePalette) {
    const TBitmap bitmap = GlyphFromLines({"o=808000", "k=000000", "okk", "koo"});
    ASSERT_EQ(bitmap.Width(), 3);
    ASSERT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(bitmap.Pixel(0, 0), 0x808000u);
    EXPECT_EQ(bitmap.Pixel(1, 0), 0x000000u);
    EXPECT_EQ(bitmap.Pixel(0, 1), 0x000000u);
    // The transparent colour matches the bottom-left pixel, the k that starts "koo", and not the
    // top-left one.
    EXPECT_EQ(bitmap.TransparentColor(), 0x000000u);
}

TEST(GlyphLayout, RefusesMalformedPicturesNamingTheLine) {
    struct {
        std::vector<std::string> lines;
        const char* named;
    } cases[] = {
        {{"o=80800", "o"}, "linha 1 ('o=80800')"},
        {{"o=80800G", "o"}, "linha 1"},
        {{"oo=808000", "o"}, "linha 1"},
        {{"o=808000"}, "não tem linhas de pixels"},
        {{"o=808000", "oo", "o"}, "linha 3 ('o')"},
        {{"o=808000", "ox"}, "'x'"},
        {{"o=808000", "oo", "k=000000"}, "linha 3"},
    };
    for (const auto& c : cases) {
        try {
            GlyphFromLines(c.lines);
            ADD_FAILURE() << c.named;
        } catch (const Exception& e) {
            EXPECT_NE(e.Message().find(c.named), std::string::npos) << e.Message();
        }
    }
}

// The mask of the pixels drawn (not transparent) of one 16x16 half.
std::vector<bool> Drawn(const TBitmap& bitmap, int half) {
    std::vector<bool> drawn;
    // Goes row by row, so equal positions in the two masks mean the same pixel. Half 1 reads
    // columns 16 to 31.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) drawn.push_back(bitmap.Pixel(half * 16 + x, y) != bitmap.TransparentColor());
    return drawn;
}

TEST(SearchGlyph, IsANormalAndAGreyedImageOfTheSameShapeOnOlive) {
    const TBitmap glyph = GlyphFromLines(SearchGlyphLines());
    ASSERT_EQ(glyph.Width(), 32);
    ASSERT_EQ(glyph.Height(), 16);
    EXPECT_EQ(glyph.TransparentColor(), 0x808000u);
    EXPECT_EQ(Drawn(glyph, 0), Drawn(glyph, 1));
    // The halves have the same shape, so only colour tells them apart: black may occur in the
    // normal image but not in the greyed one.
    bool normalHasBlack = false, greyHasBlack = false;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            normalHasBlack |= glyph.Pixel(x, y) == 0x000000u;
            greyHasBlack |= glyph.Pixel(16 + x, y) == 0x000000u;
        }
    EXPECT_TRUE(normalHasBlack);
    EXPECT_FALSE(greyHasBlack);
    // The dotted line: every other pixel of the rightmost column.
    for (int y = 0; y < 16; ++y) EXPECT_EQ(glyph.Pixel(15, y) == 0, y % 2 == 0) << y;
}

// No layout is loaded here, so the picture must come from the button's construction. Its 32
// columns hold two images, hence the count of 2.
TEST(SearchGlyph, IsTheSearchButtonsPictureFromTheStart) {
    TBtnPesquisa button(nullptr);
    EXPECT_EQ(button.Glyph(), GlyphFromLines(SearchGlyphLines()));
    EXPECT_EQ(button.NumGlyphs(), 2);
    TButtonFlat flat(nullptr);
    EXPECT_TRUE(flat.Flat());
}

}  // namespace
