#pragma once
// How wide a text is drawn in a font, in pixels at 96 dpi: the user-interface
// backend measures it (TUserInterfaceBackend::TextWidth) with the face the
// font resolves to. Without a backend, and for backends without font metrics,
// the platform estimates it: every character as wide as the font's digit.
#include <string>

class TFont;

int TextWidth(const TFont& font, const std::string& text);
int EstimatedTextWidth(const TFont& font, const std::string& text);
