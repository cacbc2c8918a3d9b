#pragma once
// What the platform measures of the screen, in pixels at 96 dpi: the user-
// interface backend answers (TUserInterfaceBackend::TextWidth and
// ScrollBarSize) for the faces and controls it really draws. Without a
// backend, and for backends without metrics, the platform estimates: every
// character as wide as the font's digit, and scroll bars 17 pixels thick.
#include <string>

class TFont;

int TextWidth(const TFont& font, const std::string& text);
int EstimatedTextWidth(const TFont& font, const std::string& text);

int ScrollBarSize();
inline constexpr int EstimatedScrollBarSize = 17;
