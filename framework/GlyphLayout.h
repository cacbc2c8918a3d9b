#pragma once
// A readable way for a layout to draw a button's small picture: a palette,
// one "c=RRGGBB" line per character, then the pixel rows, one character a
// pixel, all rows of one width:
//
//     Glyph = (
//       'o=808000'
//       'k=000000'
//       'okko'
//       'kook')
//
// As for every glyph, the colour of the bottom-left pixel is drawn
// transparent.
#include <string>
#include <vector>

#include "component/TClassInfo.h"
#include "ui/TBitmap.h"

// The picture the lines describe. Raises Exception naming the line for a
// malformed palette entry, a character without colour, rows of unequal
// width, or no rows at all.
TBitmap GlyphFromLines(const std::vector<std::string>& lines);

// The layout property "Glyph" of a speed button, in the form above.
TPropertySetter GlyphProperty();
