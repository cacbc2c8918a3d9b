#pragma once
// The font of a control or of a grid's titles. Height is in pixels at 96 dpi:
// negative gives the character height (the usual form, -11 for an 8-point
// font), positive the cell height including the internal leading.
#include <functional>
#include <string>

#include "TColor.h"
#include "TFontStyle.h"

class TFont {
public:
    const std::string& Name() const { return name_; }
    void SetName(std::string name);
    int Height() const { return height_; }
    void SetHeight(int height);
    // Size in points (Height = -Size * 96 / 72).
    int Size() const;
    void SetSize(int points);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style);
    TColor Color() const { return color_; }
    void SetColor(TColor color);

    // Copies every attribute; runs OnChange once when any differs.
    void Assign(const TFont& other);
    bool operator==(const TFont& other) const;

    // The height of a line of text, in pixels: the cell height of the font
    // (13 for "MS Sans Serif" at -11). Without font metrics the platform
    // takes 1.2 times the character height, rounded.
    int TextHeight() const;
    // The width of the digit '0', the unit of default column widths:
    // 6 pixels for a character height of 11, in proportion for others.
    int DigitWidth() const;

    // Runs after any attribute changed; its owner uses it to follow the change.
    std::function<void()> OnChange;

private:
    void Changed();

    std::string name_ = "MS Sans Serif";
    int height_ = -11;
    TFontStyles style_;
    TColor color_ = clWindowText;
};
