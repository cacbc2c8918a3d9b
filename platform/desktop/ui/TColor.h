#pragma once
// Colours as layouts name them. A plain colour holds its red, green and blue
// parts as 0x00BBGGRR (so RGB(255, 0, 0) is 0x0000FF); a system colour has
// the top byte 0xFF and the low byte picks the system's colour of that role.
// Layouts write a colour by name (clInfoBk) or as an integer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "component/TLayoutConvert.h"

enum TColor : std::int32_t {
    clBlack = 0x000000,
    clMaroon = 0x000080,
    clGreen = 0x008000,
    clOlive = 0x008080,
    clNavy = 0x800000,
    clPurple = 0x800080,
    clTeal = 0x808000,
    clGray = 0x808080,
    clSilver = 0xC0C0C0,
    clRed = 0x0000FF,
    clLime = 0x00FF00,
    clYellow = 0x00FFFF,
    clBlue = 0xFF0000,
    clFuchsia = 0xFF00FF,
    clAqua = 0xFFFF00,
    clWhite = 0xFFFFFF,

    clActiveCaption = static_cast<std::int32_t>(0xFF000002u),
    clMenu = static_cast<std::int32_t>(0xFF000004u),
    clWindow = static_cast<std::int32_t>(0xFF000005u),
    clWindowFrame = static_cast<std::int32_t>(0xFF000006u),
    clMenuText = static_cast<std::int32_t>(0xFF000007u),
    clWindowText = static_cast<std::int32_t>(0xFF000008u),
    clCaptionText = static_cast<std::int32_t>(0xFF000009u),
    clHighlight = static_cast<std::int32_t>(0xFF00000Du),
    clHighlightText = static_cast<std::int32_t>(0xFF00000Eu),
    clBtnFace = static_cast<std::int32_t>(0xFF00000Fu),
    clBtnShadow = static_cast<std::int32_t>(0xFF000010u),
    clGrayText = static_cast<std::int32_t>(0xFF000011u),
    clBtnText = static_cast<std::int32_t>(0xFF000012u),
    clBtnHighlight = static_cast<std::int32_t>(0xFF000014u),
    clInfoText = static_cast<std::int32_t>(0xFF000017u),
    clInfoBk = static_cast<std::int32_t>(0xFF000018u),

    clNone = 0x1FFFFFFF,     // nothing is drawn
    clDefault = 0x20000000,  // the control's own default
};

struct TRGB {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
    bool operator==(const TRGB&) const = default;
};

constexpr TColor RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<TColor>(r | (g << 8) | (b << 16));
}

bool IsSystemColor(TColor color);

// The red, green and blue of a colour; system colours give our default theme
// (clBtnFace #F0F0F0, clInfoBk #FFFFE1, clWindow #FFFFFF, ...). clNone and
// clDefault give white.
TRGB ColorToRGB(TColor color);

std::optional<TColor> ColorFromName(std::string_view name);

template <>
struct TLayoutConvert<TColor> {
    static TColor From(const TLayoutValue& v, TLayoutContext& ctx) {
        if (v.Kind == TLayoutValue::TKind::Integer) {
            if (v.Integer < INT32_MIN || v.Integer > UINT32_MAX)
                ctx.Fail("colour " + std::to_string(v.Integer) + " is out of range");
            return static_cast<TColor>(static_cast<std::int32_t>(v.Integer));
        }
        if (v.Kind != TLayoutValue::TKind::Identifier)
            ctx.Fail(std::string("expected a colour name or number, found ") + v.KindName());
        auto color = ColorFromName(v.Text);
        if (!color) ctx.Fail("unknown colour " + v.Text);
        return *color;
    }
};
