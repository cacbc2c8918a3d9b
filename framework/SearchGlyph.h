#pragma once
// The search buttons' picture: two 16x16 images side by side, the normal one
// and a greyed one for the disabled state, both a hand pointing right at a
// dotted vertical line, on olive (the bottom-left pixel, drawn transparent).
// NumGlyphs 2. In the layout form of GlyphLayout.h, so a screen's layout can
// give it as it is (see framework/README.md).
#include <string>
#include <vector>

const std::vector<std::string>& SearchGlyphLines();
