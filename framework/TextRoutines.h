#pragma once
// Text helpers of the screens. Widths count characters, not bytes.
#include <string>

// True for a text without characters or of blanks only (spaces, tabs, line
// breaks), as an empty masked edit box gives.
bool EmptyString(const std::string& text);

// The text without its leading and trailing blanks, padded with zeros on the
// left to width characters: "1" -> "01", " 1 " -> "01" for width 2. A blank
// text gives an empty one (never "00"); a text already as long as width or
// longer comes back trimmed and otherwise unchanged ("123" stays "123").
std::string Ajusta(const std::string& text, int width);
