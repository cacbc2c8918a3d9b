/*
 * Turns colours into red, green and blue parts and names into colours, both with the help of one
 * table. Plain colours carry their parts in their own value; system colours, clNone and clDefault
 * take theirs from the table.
 */
#include "TColor.h"

#include <array>

namespace {

struct TNamedColor {
    TColor Color;
    std::string_view Name;
    TRGB Rgb;  // our theme's value for a system colour
};

// Plain colours are listed just for ColorFromName, so their Rgb stays empty and is not read. A new
// system colour needs its Rgb here, or it resolves to white or black, and the array size must grow
// with the list.
constexpr std::array<TNamedColor, 34> kColors{{
    {clBlack, "clBlack", {}},
    {clMaroon, "clMaroon", {}},
    {clGreen, "clGreen", {}},
    {clOlive, "clOlive", {}},
    {clNavy, "clNavy", {}},
    {clPurple, "clPurple", {}},
    {clTeal, "clTeal", {}},
    {clGray, "clGray", {}},
    {clSilver, "clSilver", {}},
    {clRed, "clRed", {}},
    {clLime, "clLime", {}},
    {clYellow, "clYellow", {}},
    {clBlue, "clBlue", {}},
    {clFuchsia, "clFuchsia", {}},
    {clAqua, "clAqua", {}},
    {clWhite, "clWhite", {}},
    {clActiveCaption, "clActiveCaption", {0x99, 0xB4, 0xD1}},
    {clMenu, "clMenu", {0xF0, 0xF0, 0xF0}},
    {clWindow, "clWindow", {0xFF, 0xFF, 0xFF}},
    {clWindowFrame, "clWindowFrame", {0x64, 0x64, 0x64}},
    {clMenuText, "clMenuText", {0x00, 0x00, 0x00}},
    {clWindowText, "clWindowText", {0x00, 0x00, 0x00}},
    {clCaptionText, "clCaptionText", {0x00, 0x00, 0x00}},
    {clHighlight, "clHighlight", {0x00, 0x78, 0xD7}},
    {clHighlightText, "clHighlightText", {0xFF, 0xFF, 0xFF}},
    {clBtnFace, "clBtnFace", {0xF0, 0xF0, 0xF0}},
    {clBtnShadow, "clBtnShadow", {0xA0, 0xA0, 0xA0}},
    {clGrayText, "clGrayText", {0x6D, 0x6D, 0x6D}},
    {clBtnText, "clBtnText", {0x00, 0x00, 0x00}},
    {clBtnHighlight, "clBtnHighlight", {0xFF, 0xFF, 0xFF}},
    {clInfoText, "clInfoText", {0x00, 0x00, 0x00}},
    {clInfoBk, "clInfoBk", {0xFF, 0xFF, 0xE1}},
    {clNone, "clNone", {0xFF, 0xFF, 0xFF}},
    {clDefault, "clDefault", {0xFF, 0xFF, 0xFF}},
}};

const TNamedColor* Find(TColor color) {
    for (const TNamedColor& c : kColors)
        if (c.Color == color) return &c;
    return nullptr;
}

}  // namespace

// TColor is signed and system colours are negative, hence the cast before the top byte is tested.
// clNone, with top byte 0x1F, does not count as one.
bool IsSystemColor(TColor color) { return (static_cast<std::uint32_t>(color) & 0xFF000000u) == 0xFF000000u; }

TRGB ColorToRGB(TColor color) {
    // clDefault has to be named here: its low three bytes are zero, so unpacking it below would
    // give black instead of white.
    if (IsSystemColor(color) || color == clNone || color == clDefault) {
        const TNamedColor* named = Find(color);
        // An unknown system colour index: the window background.
        return named ? named->Rgb : TRGB{0xFF, 0xFF, 0xFF};
    }
    // Red lies in the lowest byte: clTeal, 0x808000, gives R 0, G 0x80, B 0x80.
    auto value = static_cast<std::uint32_t>(color);
    return {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF),
            static_cast<std::uint8_t>((value >> 16) & 0xFF)};
}

std::optional<TColor> ColorFromName(std::string_view name) {
    // The match is exact, including upper and lower case.
    for (const TNamedColor& c : kColors)
        if (c.Name == name) return c.Color;
    return std::nullopt;
}
