#pragma once
// Text as a person compares it when sorting or looking for it: letters
// without case and without the accents of the Latin letters Portuguese
// writes, so "Ação", "ACAO" and "acao" are one text.
#include <string>
#include <string_view>

// text with its letters in lower case and the accents of the Latin-1 letters
// dropped ("Ção" gives "cao"); every other character as it
// is. An invalid byte gives U+FFFD.
std::string FoldedText(std::string_view text);
