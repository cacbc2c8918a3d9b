/*
 * Turns the text lines of a layout's glyph into a bitmap. GlyphFromLines first reads the leading
 * palette lines into a table indexed by character, then takes the first pixel row's length as the
 * width and paints row by row from that table. A bad line raises Exception before a bitmap is
 * returned, so GlyphProperty, which parses before it calls SetGlyph, leaves the button's picture
 * alone on failure.
 */
#include "GlyphLayout.h"

#include <array>
#include <cstdint>
#include <optional>

#include "FrameworkMessages.h"
#include "component/TLayoutConvert.h"
#include "core/Exceptions.h"
#include "ui/TSpeedButton.h"

namespace {

// Accepts exactly six hex digits in either case; a sign, a blank or another length gives nullopt.
std::optional<std::uint32_t> ParseRgb(std::string_view hex) {
    if (hex.size() != 6) return std::nullopt;
    std::uint32_t rgb = 0;
    for (char c : hex) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        // Each digit moves the earlier ones up four bits, so "808000" becomes 0x808000, with red
        // in the highest byte.
        rgb = rgb << 4 | static_cast<std::uint32_t>(digit);
    }
    return rgb;
}

// A '=' anywhere marks a palette line, so '=' can't serve as a pixel character, and a short entry
// such as 'o=80' is reported as a bad colour, not as a pixel row.
bool IsPaletteLine(const std::string& line) { return line.find('=') != std::string::npos; }

}  // namespace

TBitmap GlyphFromLines(const std::vector<std::string>& lines) {
    // Pixel characters are single bytes, so a plain table serves as palette.
    std::array<std::optional<std::uint32_t>, 256> palette{};
    std::size_t index = 0;
    for (; index < lines.size() && IsPaletteLine(lines[index]); ++index) {
        const std::string& line = lines[index];
        std::optional<std::uint32_t> rgb;
        // Eight characters are the key, '=' and six digits. Testing the size first keeps line[1]
        // and substr(2) within the line.
        if (line.size() == 8 && line[1] == '=') rgb = ParseRgb(std::string_view(line).substr(2));
        if (!rgb) throw Exception(Message<TFrameworkText::GlyphNotPaletteEntry>(std::to_string(index + 1), line));
        // The cast keeps bytes above 127 from becoming negative indexes. A character defined twice
        // keeps its later colour.
        palette[static_cast<unsigned char>(line[0])] = rgb;
    }
    // Also the offset from line index to bitmap row: after two palette lines it is 2, and lines[2]
    // is painted at y 0.
    const std::size_t firstRow = index;
    if (firstRow == lines.size()) throw Exception(std::string(TextOf(TFrameworkText::GlyphWithoutRows)));
    const std::size_t width = lines[firstRow].size();
    if (width == 0)
        throw Exception(Message<TFrameworkText::GlyphEmptyRow>(std::to_string(firstRow + 1), lines[firstRow]));

    TBitmap bitmap;
    bitmap.SetSize(static_cast<int>(width), static_cast<int>(lines.size() - firstRow));
    for (; index < lines.size(); ++index) {
        const std::string& line = lines[index];
        const std::string number = std::to_string(index + 1);
        if (IsPaletteLine(line)) throw Exception(Message<TFrameworkText::GlyphPaletteAfterRows>(number, line));
        // Catches an empty later row too, as width 0.
        if (line.size() != width)
            throw Exception(Message<TFrameworkText::GlyphRowWidth>(number, line, std::to_string(line.size()),
                                                                   std::to_string(width)));
        for (std::size_t x = 0; x < width; ++x) {
            const auto& rgb = palette[static_cast<unsigned char>(line[x])];
            if (!rgb)
                throw Exception(Message<TFrameworkText::GlyphUnknownCharacter>(number, line, std::string(1, line[x])));
            bitmap.SetPixel(static_cast<int>(x), static_cast<int>(index - firstRow), *rgb);
        }
    }
    return bitmap;
}

TPropertySetter GlyphProperty() {
    return [](TComponent& c, const TLayoutValue& v, TLayoutContext& ctx) {
        auto lines = TLayoutConvert<std::vector<std::string>>::From(v, ctx);
        // The cast is unchecked, so this setter may be registered only for TSpeedButton and
        // classes derived from it.
        static_cast<TSpeedButton&>(c).SetGlyph(GlyphFromLines(lines));
    };
}
