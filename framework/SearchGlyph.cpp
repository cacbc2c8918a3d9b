/*
 * Holds the search picture as text, four palette lines and then 16 rows of 32 characters, in the
 * form GlyphFromLines reads.
 */
#include "SearchGlyph.h"

const std::vector<std::string>& SearchGlyphLines() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // Every row must stay 32 characters wide, or GlyphFromLines raises.
    static const std::vector<std::string> lines = {
        "o=808000",  // olive: transparent
        "k=000000",
        "w=FFFFFF",
        "g=808080",
        "oooooooooooooookooooooooooooooog",
        "oooooooooooooooooooooooooooooooo",
        "oooooooooooooookooooooooooooooog",
        "ooookkkkkkkkooooooooggggggggoooo",
        "ooookwwwwwwwkkokoooogwwwwwwwggog",
        "kkkkwwwwwwwwwkooggggwwwwwwwwwgoo",
        "kwwkwwwkkkkkkookgwwgwwwggggggoog",
        "kwwkwwwwwkoooooogwwgwwwwwgoooooo",
        "kwwkwwwkkkoooookgwwgwwwgggooooog",
        "kwwkwwwwwkoooooogwwgwwwwwgoooooo",
        "kwwkwwwkkkoooookgwwgwwwgggooooog",
        "kwwkwwwwkooooooogwwgwwwwgooooooo",
        "kkkkkkkkoooooookggggggggooooooog",
        "oooooooooooooooooooooooooooooooo",
        "oooooooooooooookooooooooooooooog",
        "oooooooooooooooooooooooooooooooo",
    };
    return lines;
}
