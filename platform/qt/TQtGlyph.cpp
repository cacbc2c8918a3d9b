/*
 * Cuts one image out of a strip and makes one colour transparent.
 */
#include "TQtGlyph.h"

#include <QImage>

QPixmap GlyphImage(const TBitmap& glyph, int numGlyphs, int index) {
    if (glyph.Empty() || numGlyphs < 1 || index < 0 || index >= numGlyphs) return {};
    // Integer division leaves spare columns unused: a 33-pixel strip of 2 gives 16 each, index 1
    // starting at x 16.
    const int width = glyph.Width() / numGlyphs;
    if (width == 0) return {};
    const std::uint32_t transparent = glyph.TransparentColor();
    QImage image(width, glyph.Height(), QImage::Format_ARGB32);
    for (int y = 0; y < glyph.Height(); ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t rgb = glyph.Pixel(index * width + x, y);
            image.setPixel(x, y, rgb == transparent ? 0u : (0xFF000000u | rgb));
        }
    }
    return QPixmap::fromImage(image);
}
