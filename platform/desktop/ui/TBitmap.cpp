/*
 * Stores the pixels in one vector, row after row, and reaches them through Index, which checks the
 * position.
 */
#include "TBitmap.h"

#include <string>

#include "core/Exceptions.h"

void TBitmap::SetSize(int width, int height, std::uint32_t fill) {
    // Checked before anything changes, so a refused size leaves the picture as it was. Zero is
    // allowed and makes it empty.
    if (width < 0 || height < 0)
        throw Exception("Bitmap size " + std::to_string(width) + "x" + std::to_string(height) + " is negative");
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
}

std::uint32_t TBitmap::Pixel(int x, int y) const { return pixels_[Index(x, y)]; }

void TBitmap::SetPixel(int x, int y, std::uint32_t rgb) { pixels_[Index(x, y)] = rgb; }

std::uint32_t TBitmap::TransparentColor() const { return Empty() ? 0 : Pixel(0, height_ - 1); }

// In a 4x3 bitmap pixel (1, 2) is at 2 * 4 + 1 = 9. Without the check on x, (4, 0) would silently
// mean (0, 1).
std::size_t TBitmap::Index(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        throw Exception("Pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") lies outside the " +
                        std::to_string(width_) + "x" + std::to_string(height_) + " bitmap");
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
}
