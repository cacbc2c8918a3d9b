/*
 * Keeps the attributes of a font and derives point size and text measures from its height in
 * integer arithmetic; the setters return early on an equal value, so OnChange runs only for a real
 * change.
 */
#include "TFont.h"

#include <cstdlib>

void TFont::SetName(std::string name) {
    if (name == name_) return;
    name_ = std::move(name);
    Changed();
}

void TFont::SetHeight(int height) {
    if (height == height_) return;
    height_ = height;
    Changed();
}

// Half the divisor is added with the sign of the value, because integer division cuts toward zero:
// -11 gives 840 / 96 = 8.
int TFont::Size() const { return (-height_ * 72 + (height_ < 0 ? 48 : -48)) / 96; }

// 8 points give -804 / 72 = -11, which Size turns back into 8.
void TFont::SetSize(int points) { SetHeight(-(points * 96 + (points >= 0 ? 36 : -36)) / 72); }

void TFont::SetStyle(TFontStyles style) {
    if (style == style_) return;
    style_ = style;
    Changed();
}

void TFont::SetColor(TColor color) {
    if (color == color_) return;
    color_ = color;
    Changed();
}

void TFont::Assign(const TFont& other) {
    if (*this == other) return;
    name_ = other.name_;
    height_ = other.height_;
    style_ = other.style_;
    color_ = other.color_;
    Changed();
}

bool TFont::operator==(const TFont& other) const {
    return name_ == other.name_ && height_ == other.height_ && style_ == other.style_ && color_ == other.color_;
}

int TFont::TextHeight() const {
    if (height_ > 0) return height_;
    return (-height_ * 6 + 2) / 5;
}

int TFont::DigitWidth() const {
    // A positive height is a cell height and is first divided by 1.2: 13 gives 68 / 6 = 11, then
    // 71 / 11 = 6.
    int characterHeight = height_ < 0 ? -height_ : (height_ * 5 + 3) / 6;
    int width = (characterHeight * 6 + 5) / 11;
    return width > 0 ? width : 1;
}

void TFont::Changed() {
    if (OnChange) OnChange();
}
