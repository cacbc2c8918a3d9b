#pragma once
// A button's glyph: NumGlyphs images of equal width side by side (normal,
// disabled, ...), the colour of the bottom-left pixel drawn transparent.
#include <QPixmap>

#include "ui/TBitmap.h"

// The image at index (0 normal, 1 disabled), or a null pixmap when the glyph
// is empty or has no such image.
QPixmap GlyphImage(const TBitmap& glyph, int numGlyphs, int index);
