#pragma once
// A small picture held as pixels, enough for button glyphs. Pixels are
// colours as 0xRRGGBB, row by row from the top-left.
#include <cstdint>
#include <vector>

class TBitmap {
public:
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    // Resizes to width x height, all pixels set to fill.
    void SetSize(int width, int height, std::uint32_t fill = 0);
    // Raises Exception for a position outside the picture.
    std::uint32_t Pixel(int x, int y) const;
    void SetPixel(int x, int y, std::uint32_t rgb);
    // The colour drawn transparent: that of the bottom-left pixel.
    std::uint32_t TransparentColor() const;
    bool operator==(const TBitmap&) const = default;

private:
    std::size_t Index(int x, int y) const;

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
};
